#include "ui/admin/relatos_admin_page.hpp"

#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "base/tarefa.hpp"
#include "base/texto.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "sync/zi_vidu.hpp"
#include "textos/idioma.hpp"
#include "ui/admin/linha_de_relato.hpp"
#include "ui/admin_ui/partes_da_pagina_admin.hpp"
#include "ui/admin_ui/pecas_admin.hpp"
#include "ui/admin_ui/proximo_giro.hpp"
#include "ui/admin/relatos_politica.hpp"
#include "ui/admin/retorno_publico_vexo.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/dialogos/aguarda_resposta.hpp"
#include "ui/entrada_desktop/widget_vivo.hpp"
#include "ui/pecas/miolo.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi {

namespace relatos_admin_page_detalhe {

using nlohmann::json;
namespace politica = relatos_politica;

constexpr const char* kStatus[] = {"abertos", "parciais", "ideias", "encerrados", "conferência", "todos"};

const char* rotuloDoStatus(std::string_view chave) {
  if (chave == "abertos") return t("abertos");
  if (chave == "parciais") return t("parciais");
  if (chave == "ideias") return t("ideias");
  if (chave == "encerrados") return t("encerrados");
  if (chave == "conferência") return t("conferência");
  return t("todos");
}

struct Pagina {
  explicit Pagina(AppState& e) : estado(e) {}
  AppState& estado;
  std::vector<json> relatos;
  bool carregando = true;
  std::string erro;
  bool soDesteApp = true;
  std::string status = "abertos";
  std::string prioridade = "todas";
  std::set<std::string> abertos; // rows left open, across rebuilds

  GtkWidget* raiz = nullptr;
  GtkWidget* atualizar = nullptr;
  GtkWidget* metricas = nullptr;
  GtkWidget* aviso = nullptr;
  GtkWidget* busca = nullptr;
  GtkWidget* chips = nullptr;
  GtkWidget* prioridades = nullptr;
  GtkWidget* contagem = nullptr;
  GtkWidget* erroRotulo = nullptr;
  GtkWidget* corpo = nullptr;
  guint espera = 0;
  bool fechada = false;
  int carga = 0; // the latest load; an earlier one that ends after it is dropped
};

void reconstruir(const std::shared_ptr<Pagina>& p);
base::Tarefa<void> carregar(std::shared_ptr<Pagina> p);
base::Tarefa<void> decidir(std::shared_ptr<Pagina> p, json relato, std::string acao);

std::string busca(const Pagina& p) { return p.busca ? gtk_entry_get_text(GTK_ENTRY(p.busca)) : ""; }

// Widgets are not destroyed inside their own signal: a chip or a card asks
// for the rebuild on the loop's next turn.
void agendar(const std::shared_ptr<Pagina>& p) { agendarNoProximoGiro<reconstruir>(p, G_PRIORITY_DEFAULT_IDLE); }

void mostrar(const std::shared_ptr<Pagina>& p, const std::string& status, const std::string& prioridade) {
  gtk_entry_set_text(GTK_ENTRY(p->busca), "");
  p->status = status;
  p->prioridade = prioridade;
  agendar(p);
}

std::size_t contar(const Pagina& p, const char* status, const std::string& prioridade) {
  return politica::filtrarRelatos(p.relatos, status, prioridade).size();
}

GtkWidget* novasMetricas(const std::shared_ptr<Pagina>& p) {
  std::weak_ptr<Pagina> fraca = p;
  auto tocar = [fraca](const char* status, const char* prioridade) {
    return [fraca, status, prioridade] {
      if (auto p = fraca.lock()) mostrar(p, status, prioridade);
    };
  };
  const std::size_t abertos = contar(*p, "abertos", "todas");
  const std::size_t ideias = contar(*p, "ideias", "todas");
  const std::size_t altas = contar(*p, "todos", "alta");
  return AdminMetricGrid({{.icone = "mail-unread-symbolic",
                           .valor = std::to_string(abertos),
                           .rotulo = t("abertos"),
                           .tom = abertos == 0 ? AdminTone::success : AdminTone::warning,
                           .acao = tocar("abertos", "todas")},
                          {.icone = "emblem-default-symbolic",
                           .valor = std::to_string(ideias),
                           .rotulo = t("ideias"),
                           .tom = AdminTone::success,
                           .acao = tocar("ideias", "todas")},
                          {.icone = "dialog-warning-symbolic",
                           .valor = std::to_string(altas),
                           .rotulo = t("prioridade alta"),
                           .tom = altas == 0 ? AdminTone::neutral : AdminTone::danger,
                           .acao = tocar("todos", "alta")}},
                         3);
}

GtkWidget* chip(const std::string& nome, const std::string& rotulo, bool selecionado, std::function<void()> f,
                bool compacto = false) {
  GtkWidget* b = gtk_toggle_button_new_with_label(rotulo.c_str());
  gtk_widget_set_name(b, nome.c_str());
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(b), selecionado);
  if (compacto) estiloLocal(b, "padding: 2px 8px; min-height: 0;");
  g_signal_connect_data(
      b, "toggled", G_CALLBACK(+[](GtkToggleButton*, gpointer d) { (*static_cast<std::function<void()>*>(d))(); }),
      new std::function<void()>(std::move(f)),
      [](gpointer d, GClosure*) { delete static_cast<std::function<void()>*>(d); }, GConnectFlags{});
  return b;
}

GtkWidget* centrado(const char* texto, const char* nome) {
  GtkWidget* l = gtk_label_new(texto);
  gtk_widget_set_name(l, nome);
  gtk_widget_set_valign(l, GTK_ALIGN_CENTER);
  gtk_widget_set_vexpand(l, TRUE);
  estiloLocal(l, "opacity: 0.7; padding: 24px;");
  return l;
}

// The control that had the focus among those rebuilt, by name, so that a
// keyboard user keeps their place on the new one.
std::string focoEntre(const Pagina& p) {
  GtkWidget* topo = gtk_widget_get_toplevel(p.raiz);
  GtkWidget* foco = GTK_IS_WINDOW(topo) ? gtk_window_get_focus(GTK_WINDOW(topo)) : nullptr;
  for (GtkWidget* lugar : {p.metricas, p.chips, p.prioridades})
    if (foco && gtk_widget_is_ancestor(foco, lugar)) return gtk_widget_get_name(foco);
  return {};
}

GtkWidget* acharPorNome(GtkWidget* raiz, const std::string& nome) {
  if (nome == gtk_widget_get_name(raiz)) return raiz;
  if (!GTK_IS_CONTAINER(raiz)) return nullptr;
  GtkWidget* achado = nullptr;
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(raiz));
  for (GList* f = filhos; f && !achado; f = f->next) achado = acharPorNome(GTK_WIDGET(f->data), nome);
  g_list_free(filhos);
  return achado;
}

void reconstruir(const std::shared_ptr<Pagina>& p) {
  std::weak_ptr<Pagina> fraca = p;
  const std::string foco = focoEntre(*p);
  gtk_widget_set_sensitive(p->atualizar, !p->carregando);
  gtk::definirTexto(p->aviso, p->carregando ? t("Carregando...")
                                            : t("Defeitos seguem para correção; ideias aguardam avaliação."));

  gtk::esvaziar(p->metricas);
  gtk_box_pack_start(GTK_BOX(p->metricas), novasMetricas(p), TRUE, TRUE, 0);

  gtk::esvaziar(p->chips);
  for (const char* chave : kStatus) {
    const std::string rotulo =
        std::string(rotuloDoStatus(chave)) + " " + std::to_string(contar(*p, chave, p->prioridade));
    gtk_box_pack_start(GTK_BOX(p->chips),
                       chip(std::string("relatos-filtro-") + chave, rotulo, p->status == chave,
                            [fraca, chave] {
                              if (auto p = fraca.lock()) {
                                p->status = chave;
                                agendar(p);
                              }
                            }),
                       FALSE, FALSE, 0);
  }

  gtk::esvaziar(p->prioridades);
  GtkWidget* rotulo = gtk_label_new(t("Prioridade:"));
  gtk_box_pack_start(GTK_BOX(p->prioridades), rotulo, FALSE, FALSE, 0);
  const std::pair<const char*, const char*> prioridades[] = {
      {"todas", t("Todas")}, {"alta", t("Alta")}, {"normal", t("Normal")}};
  for (const auto& [chave, texto] : prioridades)
    gtk_box_pack_start(GTK_BOX(p->prioridades),
                       chip(
                           std::string("relatos-prioridade-") + chave, texto, p->prioridade == chave,
                           [fraca, chave = std::string(chave)] {
                             if (auto p = fraca.lock()) {
                               p->prioridade = chave;
                               agendar(p);
                             }
                           },
                           true),
                       FALSE, FALSE, 0);
  const auto visiveis = politica::filtrarRelatos(p->relatos, p->status, p->prioridade, busca(*p));
  GtkWidget* tag = AdminStatusTag(adminResultCount(visiveis.size(), p->relatos.size()), AdminTone::neutral);
  gtk_widget_set_name(tag, "relatos-contagem");
  gtk_box_pack_end(GTK_BOX(p->prioridades), tag, FALSE, FALSE, 0);

  gtk::definirTexto(p->erroRotulo, p->erro);
  gtk_widget_set_visible(p->erroRotulo, !p->erro.empty());

  gtk::esvaziar(p->corpo);
  if (p->carregando) {
    GtkWidget* giro = gtk::giroDeCarregamento("relatos-carregando", t("Carregando..."));
    gtk_widget_set_valign(giro, GTK_ALIGN_CENTER);
    gtk_widget_set_vexpand(giro, TRUE);
    gtk_box_pack_start(GTK_BOX(p->corpo), giro, TRUE, TRUE, 0);
  } else if (p->relatos.empty()) {
    gtk_box_pack_start(GTK_BOX(p->corpo), centrado(t("Nenhum relato por aqui ainda."), "relatos-vazio"), TRUE, TRUE, 0);
  } else if (visiveis.empty()) {
    gtk_box_pack_start(GTK_BOX(p->corpo), centrado(t("Nenhum relato corresponde aos filtros."), "relatos-nenhum"), TRUE,
                       TRUE, 0);
  } else {
    GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_widget_set_name(rolagem, "relatos-lista");
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
    GtkWidget* lista = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    for (const json& r : visiveis) {
      const std::string id = politica::texto(r, "id");
      auto aoDecidir = [fraca](const json& relato, const std::string& acao) {
        if (auto p = fraca.lock()) base::disparar(decidir(p, relato, acao), "decidir um relato");
      };
      auto aoAbrir = [fraca, id](bool aberto) {
        if (auto p = fraca.lock()) {
          if (aberto)
            p->abertos.insert(id);
          else
            p->abertos.erase(id);
        }
      };
      gtk_box_pack_start(GTK_BOX(lista), LinhaDeRelato(r, aoDecidir, p->abertos.count(id) > 0, aoAbrir), FALSE, FALSE,
                         0);
    }
    gtk_container_add(GTK_CONTAINER(rolagem), lista);
    gtk_box_pack_start(GTK_BOX(p->corpo), rolagem, TRUE, TRUE, 0);
  }
  gtk_widget_show_all(p->metricas);
  gtk_widget_show_all(p->chips);
  gtk_widget_show_all(p->prioridades);
  gtk_widget_show_all(p->corpo);
  if (!foco.empty())
    if (GtkWidget* w = acharPorNome(p->raiz, foco)) gtk_widget_grab_focus(w);
}

void avisar(const Pagina& p, const std::string& texto) {
  AvisoNoTopo a;
  a.texto = texto;
  avisarNoTopo(p.raiz, std::move(a));
}

// Only the latest load applies its answer: an earlier one ending after it
// (the switch turned off and on again) would show a list the switch no longer
// asks for.
base::Tarefa<void> carregar(std::shared_ptr<Pagina> p) {
  CargaAdmin carga(p->raiz, p->carga);
  p->carregando = true;
  p->erro.clear();
  reconstruir(p);
  json resposta;
  std::string falha;
  const std::string origens = p->soDesteApp ? kOrigensDesteApp : "";
  auto espera = carga.esperar(
      pedirComClienteDaConta(p->estado, [origens](const ZiVidu& c) { return c.relatos(origens); }), resposta, falha);
  const FimDaCarga fim = co_await std::move(espera);
  if (fim == FimDaCarga::descartada || fim == FimDaCarga::outraConta) co_return;
  p->carregando = false;
  if (fim == FimDaCarga::resposta) {
    p->relatos.clear();
    if (resposta.is_object() && resposta.contains("relatos") && resposta["relatos"].is_array())
      for (const json& r : resposta["relatos"])
        if (r.is_object()) p->relatos.push_back(r);
  } else {
    p->erro = falha;
  }
  reconstruir(p);
}

// "Cancelar" or "Confirmar" under a fact-check icon; true only for "Confirmar".
base::Tarefa<bool> confirmar(GtkWidget* origem, std::string pergunta, std::string conteudo) {
  GtkWidget* d = AdminDialogo(origem, "relatos-confirmar", pergunta.c_str());
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  GtkWidget* icone = gtk_image_new_from_icon_name("emblem-default-symbolic", GTK_ICON_SIZE_DIALOG);
  gtk_widget_set_valign(icone, GTK_ALIGN_START);
  estiloLocal(icone, "color: @theme_selected_bg_color;");
  gtk_box_pack_start(GTK_BOX(linha), icone, FALSE, FALSE, 0);
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_box_pack_start(GTK_BOX(textos), AdminTituloDoDialogo(pergunta.c_str()), FALSE, FALSE, 0);
  GtkWidget* texto = gtk_label_new(conteudo.c_str());
  gtk_widget_set_name(texto, "dialogo-texto");
  gtk_label_set_xalign(GTK_LABEL(texto), 0);
  gtk_label_set_line_wrap(GTK_LABEL(texto), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(texto), 48);
  gtk_box_pack_start(GTK_BOX(textos), texto, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(area), linha, TRUE, TRUE, 0);
  AdminBotoesConfirmar(d);
  gtk_dialog_set_default_response(GTK_DIALOG(d), GTK_RESPONSE_OK);
  gtk_widget_show_all(area);
  const int resposta = co_await dialogos::AguardaResposta(d, std::nullopt);
  co_return resposta == GTK_RESPONSE_OK;
}

base::Tarefa<void> decidir(std::shared_ptr<Pagina> p, json relato, std::string acao) {
  WidgetVivo vivo(p->raiz);
  ContextoDaContaApi guarda;
  const auto antes = guarda.capturar();
  const std::string titulo = politica::texto(relato, "titulo");
  std::string retorno;
  if (acao == "complete" || acao == "reject") {
    auto texto = co_await RetornoPublicoVexo(p->raiz, titulo);
    if (!texto) co_return;
    retorno = *texto;
  } else {
    const bool requeue = acao == "requeue";
    const std::string pergunta = requeue                           ? t("Devolver para a fila?")
                                 : politica::ideiaDoRelato(relato) ? t("Aprovar esta ideia?")
                                                                   : t("Aprovar este conserto?");
    const std::string conteudo = requeue ? titulo
                                         : t("A aprovação apenas envia o relato para a fila de engenharia já "
                                             "existente; nenhum agent é alterado por esta tela.");
    if (!co_await confirmar(p->raiz, pergunta, conteudo)) co_return;
  }
  if (!vivo || !guarda.atual(antes)) co_return;
  std::optional<json> resposta;
  std::string falha;
  try {
    auto cliente = co_await sincronizacaoDaConta(p->estado).clienteDaConta();
    if (!cliente || !vivo || !guarda.atual(antes)) co_return;
    resposta = co_await cliente->decidirRelato(politica::texto(relato, "id"), acao, retorno);
  } catch (const std::exception& x) {
    falha = base::semPrefixoDeExcecao(x.what());
  }
  if (!vivo || !guarda.atual(antes)) co_return;
  if (!resposta) {
    avisar(*p, falha);
    co_return;
  }
  const json* ok = resposta->contains("ok") ? &(*resposta)["ok"] : nullptr;
  if (!ok || !ok->is_boolean() || !ok->get<bool>()) {
    const std::string erro = politica::texto(*resposta, "error");
    avisar(*p,
           resposta->contains("error") && !(*resposta)["error"].is_null() ? erro : t("Não consegui decidir agora."));
    co_return;
  }
  std::string aviso;
  if (acao == "approve") {
    aviso = t("Aprovado. Foi para a fila de conserto.");
    if (const std::string dossie = politica::texto(*resposta, "dossie"); !dossie.empty()) aviso += "\n" + dossie;
  } else if (acao == "requeue") {
    aviso = t("Devolvido para a fila.");
  } else {
    aviso = t("Encerrado.");
  }
  avisar(*p, aviso);
  co_await carregar(p);
}

} // namespace relatos_admin_page_detalhe

GtkWidget* RelatosAdminPage(AppState& estado) {
  using namespace relatos_admin_page_detalhe;
  auto p = std::make_shared<Pagina>(estado);
  p->raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(p->raiz, "relatos-admin");

  GtkWidget* barra = barraDeTituloAdmin(t("Relatos"), "", "relatos-atualizar", &p->atualizar);
  gtk_widget_set_name(barra, "relatos-barra");
  gtk_box_pack_start(GTK_BOX(p->raiz), barra, FALSE, FALSE, 0);

  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
  gtk_container_set_border_width(GTK_CONTAINER(coluna), 12);
  p->metricas = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(coluna), p->metricas, FALSE, FALSE, 0);

  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  p->aviso = gtk_label_new("");
  gtk_widget_set_name(p->aviso, "relatos-aviso");
  gtk_label_set_xalign(GTK_LABEL(p->aviso), 0);
  gtk_label_set_line_wrap(GTK_LABEL(p->aviso), TRUE);
  estiloLocal(p->aviso, "opacity: 0.75;");
  gtk_box_pack_start(GTK_BOX(linha), p->aviso, TRUE, TRUE, 0);
  GtkWidget* interruptor = gtk_switch_new();
  gtk_widget_set_name(interruptor, "relatos-so-deste-app");
  gtk_switch_set_active(GTK_SWITCH(interruptor), p->soDesteApp);
  gtk_widget_set_valign(interruptor, GTK_ALIGN_CENTER);
  atk_object_set_name(gtk_widget_get_accessible(interruptor), t("só deste app"));
  gtk_box_pack_end(GTK_BOX(linha), interruptor, FALSE, FALSE, 0);
  gtk_box_pack_end(GTK_BOX(linha), gtk_label_new(t("só deste app")), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), linha, FALSE, FALSE, 0);

  p->busca = gtk_search_entry_new();
  gtk_widget_set_name(p->busca, "relatos-busca");
  gtk_entry_set_placeholder_text(GTK_ENTRY(p->busca), t("Buscar por título, descrição, pessoa ou origem"));
  atk_object_set_name(gtk_widget_get_accessible(p->busca), t("Buscar por título, descrição, pessoa ou origem"));
  gtk_box_pack_start(GTK_BOX(coluna), p->busca, FALSE, FALSE, 0);

  p->chips = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  GtkWidget* rolagemDosChips = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagemDosChips), GTK_POLICY_AUTOMATIC, GTK_POLICY_NEVER);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(rolagemDosChips), TRUE);
  gtk_container_add(GTK_CONTAINER(rolagemDosChips), p->chips);
  gtk_box_pack_start(GTK_BOX(coluna), rolagemDosChips, FALSE, FALSE, 0);
  p->prioridades = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_box_pack_start(GTK_BOX(coluna), p->prioridades, FALSE, FALSE, 0);

  p->erroRotulo = gtk_label_new("");
  gtk_widget_set_name(p->erroRotulo, "relatos-erro");
  gtk_label_set_xalign(GTK_LABEL(p->erroRotulo), 0);
  gtk_label_set_line_wrap(GTK_LABEL(p->erroRotulo), TRUE);
  gtk_label_set_selectable(GTK_LABEL(p->erroRotulo), TRUE);
  estiloLocal(p->erroRotulo, "color: @error_color;");
  gtk_widget_set_no_show_all(p->erroRotulo, TRUE);
  gtk_box_pack_start(GTK_BOX(coluna), p->erroRotulo, FALSE, FALSE, 0);

  p->corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_vexpand(p->corpo, TRUE);
  gtk_box_pack_start(GTK_BOX(coluna), p->corpo, TRUE, TRUE, 0);
  GtkWidget* miolo = Miolo(coluna, 1040);
  gtk_widget_set_vexpand(miolo, TRUE);
  gtk_box_pack_start(GTK_BOX(p->raiz), miolo, TRUE, TRUE, 0);

  std::weak_ptr<Pagina> fraca = p;
  gtk::aoClicar(p->atualizar, [fraca] {
    if (auto p = fraca.lock()) base::disparar(carregar(p), "carregar os relatos");
  });
  g_signal_connect_data(
      interruptor, "notify::active", G_CALLBACK(+[](GObject* s, GParamSpec*, gpointer d) {
        if (auto p = static_cast<std::weak_ptr<Pagina>*>(d)->lock()) {
          p->soDesteApp = gtk_switch_get_active(GTK_SWITCH(s));
          base::disparar(carregar(p), "carregar os relatos");
        }
      }),
      new std::weak_ptr<Pagina>(p), [](gpointer d, GClosure*) { delete static_cast<std::weak_ptr<Pagina>*>(d); },
      GConnectFlags{});
  // Every edit filters again; nothing is asked of the service.
  g_signal_connect_data(
      p->busca, "changed", G_CALLBACK(+[](GtkEditable*, gpointer d) {
        if (auto p = static_cast<std::weak_ptr<Pagina>*>(d)->lock()) agendar(p);
      }),
      new std::weak_ptr<Pagina>(p), [](gpointer d, GClosure*) { delete static_cast<std::weak_ptr<Pagina>*>(d); },
      GConnectFlags{});
  // Loads and decisions that end after the page closed change nothing.
  g_signal_connect_data(
      p->raiz, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
        auto& p = *static_cast<std::shared_ptr<Pagina>*>(d);
        p->fechada = true;
        if (p->espera) g_source_remove(p->espera);
        p->espera = 0;
      }),
      new std::shared_ptr<Pagina>(p), [](gpointer d, GClosure*) { delete static_cast<std::shared_ptr<Pagina>*>(d); },
      GConnectFlags{});
  gtk_widget_show_all(p->raiz);
  base::disparar(carregar(p), "carregar os relatos");
  return p->raiz;
}

} // namespace zerezi
