// The notices sent to every account: when, how many read each, and taking
// one down.
#include <gtk/gtk.h>

#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "base/tarefa.hpp"
#include "base/texto.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "sync/zi_vidu.hpp"
#include "textos/idioma.hpp"
#include "ui/admin_page/admin_page.hpp"
#include "ui/admin_page/regras_das_contas.hpp"
#include "ui/admin_ui/partes_da_pagina_admin.hpp"
#include "ui/admin_ui/pecas_admin.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/dialogos/aguarda_resposta.hpp"
#include "ui/entrada_desktop/widget_vivo.hpp"
#include "ui/pecas/miolo.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi {

namespace avisos_globais_detalhe {

using nlohmann::json;
namespace regras = regras_das_contas;

struct Pagina {
  explicit Pagina(AppState& e) : estado(e) {}
  AppState& estado;
  std::vector<json> avisos;
  bool carregando = true;
  std::string erro;
  GtkWidget* raiz = nullptr;
  GtkWidget* corpo = nullptr;
};

base::Tarefa<void> carregar(std::shared_ptr<Pagina> p);
base::Tarefa<void> apagar(std::shared_ptr<Pagina> p, json aviso);

GtkWidget* centrado(const std::string& texto, const char* nome) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_widget_set_name(l, nome);
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  gtk_label_set_justify(GTK_LABEL(l), GTK_JUSTIFY_CENTER);
  gtk_widget_set_valign(l, GTK_ALIGN_CENTER);
  gtk_widget_set_vexpand(l, TRUE);
  estiloLocal(l, "opacity: 0.7; padding: 24px;");
  return l;
}

void desenhar(const std::shared_ptr<Pagina>& p) {
  gtk::esvaziar(p->corpo);
  if (p->carregando) {
    GtkWidget* giro = gtk::giroDeCarregamento("avisos-globais-carregando", t("Carregando..."));
    gtk_widget_set_valign(giro, GTK_ALIGN_CENTER);
    gtk_widget_set_vexpand(giro, TRUE);
    gtk_box_pack_start(GTK_BOX(p->corpo), giro, TRUE, TRUE, 0);
  } else if (!p->erro.empty()) {
    gtk_box_pack_start(GTK_BOX(p->corpo), centrado(p->erro, "avisos-globais-erro"), TRUE, TRUE, 0);
  } else if (p->avisos.empty()) {
    gtk_box_pack_start(GTK_BOX(p->corpo), centrado(t("Nenhum aviso geral foi enviado ainda."), "avisos-globais-vazio"),
                       TRUE, TRUE, 0);
  } else {
    std::weak_ptr<Pagina> fraca = p;
    for (const json& a : p->avisos) {
      const std::string id = regras::texto(a, "id");
      GtkWidget* cartao = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
      gtk_widget_set_name(cartao, ("aviso-global-" + id).c_str());
      estiloLocal(cartao, "border: 1px solid alpha(@borders, 0.6); border-radius: 10px; padding: 12px;");
      GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
      GtkWidget* titulo = gtk_label_new(regras::texto(a, "titulo").c_str());
      gtk_widget_set_name(titulo, "aviso-global-titulo");
      estiloLocal(titulo, "font-weight: 700;");
      GtkWidget* texto = gtk_label_new(regras::texto(a, "texto").c_str());
      gtk_widget_set_name(texto, "aviso-global-texto");
      gtk_label_set_line_wrap(GTK_LABEL(texto), TRUE);
      gtk_label_set_selectable(GTK_LABEL(texto), TRUE);
      GtkWidget* linha = gtk_label_new(
          regras::linhaDoAviso(regras::inteiro(a, "criado_em"), regras::inteiro(a, "lidos")).c_str());
      gtk_widget_set_name(linha, "aviso-global-linha");
      estiloLocal(linha, "opacity: 0.65; font-size: 0.9em;");
      for (GtkWidget* l : {titulo, texto, linha}) {
        gtk_label_set_xalign(GTK_LABEL(l), 0);
        gtk_box_pack_start(GTK_BOX(textos), l, FALSE, FALSE, 0);
      }
      gtk_box_pack_start(GTK_BOX(cartao), textos, TRUE, TRUE, 0);
      GtkWidget* tirar = gtk::botaoDeIcone("user-trash-symbolic", "aviso-global-apagar", t("Tirar do ar"));
      gtk_widget_set_valign(tirar, GTK_ALIGN_START);
      estiloLocal(tirar, "color: @error_color;");
      gtk::aoClicar(tirar, [fraca, a] {
        if (auto p = fraca.lock()) base::disparar(apagar(p, a), "tirar um aviso do ar");
      });
      gtk_box_pack_end(GTK_BOX(cartao), tirar, FALSE, FALSE, 0);
      gtk_box_pack_start(GTK_BOX(p->corpo), cartao, FALSE, FALSE, 0);
    }
  }
  gtk_widget_show_all(p->corpo);
}

// Overlapping loads are not ordered: the last to end sets the list.
base::Tarefa<void> carregar(std::shared_ptr<Pagina> p) {
  WidgetVivo vivo(p->raiz);
  if (!vivo) co_return;
  ContextoDaContaApi guarda;
  const auto antes = guarda.capturar();
  p->carregando = true;
  p->erro.clear();
  desenhar(p);
  std::optional<json> resposta;
  std::string falha;
  try {
    auto cliente = co_await sincronizacaoDaConta(p->estado).clienteDaConta();
    if (!cliente) {
      falha = t("Entre na sua conta.");
    } else {
      auto pedido = cliente->adminAvisos();
      resposta = co_await std::move(pedido);
    }
  } catch (const std::exception& x) {
    falha = base::semPrefixoDeExcecao(x.what());
  }
  if (!vivo || !guarda.atual(antes)) co_return;
  p->carregando = false;
  if (resposta) {
    p->avisos.clear();
    if (resposta->is_object() && resposta->contains("data") && (*resposta)["data"].is_array())
      for (const json& a : (*resposta)["data"]) p->avisos.push_back(a);
  } else {
    p->erro = falha;
  }
  desenhar(p);
}

base::Tarefa<void> apagar(std::shared_ptr<Pagina> p, json aviso) {
  WidgetVivo vivo(p->raiz);
  ContextoDaContaApi guarda;
  const auto antes = guarda.capturar();
  GtkWidget* d = AdminDialogo(p->raiz, "avisos-globais-confirmar", t("Tirar este aviso do ar?"));
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
  gtk_box_set_spacing(GTK_BOX(area), 10);
  gtk_box_pack_start(GTK_BOX(area), AdminTituloDoDialogo(t("Tirar este aviso do ar?")), FALSE, FALSE, 0);
  GtkWidget* texto = gtk_label_new(t("Ele sai da caixa de todo mundo, inclusive de quem ainda não leu."));
  gtk_widget_set_name(texto, "dialogo-texto");
  gtk_label_set_xalign(GTK_LABEL(texto), 0);
  gtk_label_set_line_wrap(GTK_LABEL(texto), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(texto), 48);
  gtk_box_pack_start(GTK_BOX(area), texto, FALSE, FALSE, 0);
  GtkWidget* nao = gtk_dialog_add_button(GTK_DIALOG(d), t("Cancelar"), GTK_RESPONSE_CANCEL);
  gtk_widget_set_name(nao, "dialogo-botao-cancelar");
  GtkWidget* sim = gtk_dialog_add_button(GTK_DIALOG(d), t("Tirar do ar"), GTK_RESPONSE_OK);
  gtk_widget_set_name(sim, "dialogo-botao-confirmar");
  gtk_style_context_add_class(gtk_widget_get_style_context(sim), "destructive-action");
  gtk_widget_show_all(area);
  auto espera = dialogos::AguardaResposta(d, std::nullopt);
  if (co_await espera != GTK_RESPONSE_OK || !vivo || !guarda.atual(antes)) co_return;
  std::string falha;
  try {
    auto cliente = co_await sincronizacaoDaConta(p->estado).clienteDaConta();
    if (!cliente) {
      falha = t("Entre na sua conta.");
    } else {
      auto pedido = cliente->adminApagarAviso(regras::texto(aviso, "id"));
      co_await std::move(pedido);
    }
  } catch (const std::exception& x) {
    falha = base::semPrefixoDeExcecao(x.what());
  }
  if (!vivo || !guarda.atual(antes)) co_return;
  if (!falha.empty()) {
    AvisoNoTopo a;
    a.texto = falha;
    avisarNoTopo(p->raiz, std::move(a));
    co_return;
  }
  auto recarga = carregar(p);
  co_await std::move(recarga);
}

} // namespace avisos_globais_detalhe

GtkWidget* AvisosGlobaisPage(AppState& estado) {
  using namespace avisos_globais_detalhe;
  auto p = std::make_shared<Pagina>(estado);
  p->raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(p->raiz, "avisos-globais");
  GtkWidget* atualizar = nullptr;
  GtkWidget* barra = barraDeTituloAdmin(t("Avisos enviados"), "", "avisos-globais-atualizar", &atualizar);
  gtk_box_pack_start(GTK_BOX(p->raiz), barra, FALSE, FALSE, 0);
  p->corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_container_set_border_width(GTK_CONTAINER(p->corpo), 12);
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_container_add(GTK_CONTAINER(rolagem), Miolo(p->corpo, 720));
  gtk_widget_set_vexpand(rolagem, TRUE);
  gtk_box_pack_start(GTK_BOX(p->raiz), rolagem, TRUE, TRUE, 0);
  std::weak_ptr<Pagina> fraca = p;
  gtk::aoClicar(atualizar, [fraca] {
    if (auto p = fraca.lock()) base::disparar(carregar(p), "carregar os avisos enviados");
  });
  guardarNaRaiz(p->raiz, "avisos-globais", p);
  gtk_widget_show_all(p->raiz);
  base::disparar(carregar(p), "carregar os avisos enviados");
  return p->raiz;
}

} // namespace zerezi
