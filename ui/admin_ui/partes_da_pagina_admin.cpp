#include "ui/admin_ui/partes_da_pagina_admin.hpp"

#include <gtk/gtk.h>

#include <optional>
#include <stdexcept>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "base/texto.hpp"
#include "sync/zi_vidu.hpp"
#include "textos/idioma.hpp"
#include "ui/pecas/miolo.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi {

namespace {

base::Tarefa<nlohmann::json> pedirAoCliente(AppState& estado,
                                            std::function<base::Tarefa<nlohmann::json>(const ZiVidu&)> pedido) {
  // A fresh client each time: the key may have changed since the last load.
  auto leitura = sincronizacaoDaConta(estado).clienteDaConta();
  std::optional<ZiVidu> cliente = co_await std::move(leitura);
  if (!cliente) throw std::runtime_error(t("Entre na sua conta Zerezi."));
  auto tarefa = pedido(*cliente);
  co_return co_await std::move(tarefa);
}

} // namespace

std::function<base::Tarefa<nlohmann::json>()>
pedirComClienteDaConta(AppState& estado, std::function<base::Tarefa<nlohmann::json>(const ZiVidu&)> pedido) {
  return [&estado, pedido = std::move(pedido)] { return pedirAoCliente(estado, pedido); };
}

GtkWidget* barraDeTituloAdmin(const char* titulo, const std::string& nomeDoTitulo, const std::string& nomeDoAtualizar,
                              GtkWidget** atualizar) {
  GtkWidget* barra = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_container_set_border_width(GTK_CONTAINER(barra), 12);
  GtkWidget* rotulo = gtk_label_new(titulo);
  if (!nomeDoTitulo.empty()) gtk_widget_set_name(rotulo, nomeDoTitulo.c_str());
  gtk_label_set_xalign(GTK_LABEL(rotulo), 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(rotulo), "titulo");
  gtk_box_pack_start(GTK_BOX(barra), rotulo, TRUE, TRUE, 0);
  *atualizar = gtk::botaoDeIcone("view-refresh-symbolic", nomeDoAtualizar.c_str(), t("Atualizar"));
  gtk_box_pack_end(GTK_BOX(barra), *atualizar, FALSE, FALSE, 0);
  return barra;
}

GtkWidget* barraQuePulsa(const std::string& nome, bool escondida) {
  GtkWidget* barra = gtk_progress_bar_new();
  gtk_widget_set_name(barra, nome.c_str());
  gtk_widget_set_no_show_all(barra, escondida);
  atk_object_set_name(gtk_widget_get_accessible(barra), t("Carregando..."));
  g_object_set_data_full(G_OBJECT(barra), "ultimo-pulso", new gint64(0),
                         [](gpointer d) { delete static_cast<gint64*>(d); });
  // The tick runs only while the bar is mapped, so a hidden one costs nothing.
  gtk_widget_add_tick_callback(
      barra,
      +[](GtkWidget* w, GdkFrameClock* relogio, gpointer) -> gboolean {
        auto* ultimo = static_cast<gint64*>(g_object_get_data(G_OBJECT(w), "ultimo-pulso"));
        const gint64 agora = gdk_frame_clock_get_frame_time(relogio);
        if (agora - *ultimo > 100000) {
          *ultimo = agora;
          gtk_progress_bar_pulse(GTK_PROGRESS_BAR(w));
        }
        return G_SOURCE_CONTINUE;
      },
      nullptr, nullptr);
  return barra;
}

GtkWidget* rotuloAdmin(const char* nome, const std::string& texto, const char* estilo) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  if (nome) gtk_widget_set_name(l, nome);
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  if (estilo) estiloLocal(l, estilo);
  return l;
}

GtkWidget* corpoRolavelAdmin(GtkWidget* raiz, const char* nome, GtkWidget* coluna, int largura) {
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_widget_set_name(rolagem, nome);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_container_add(GTK_CONTAINER(rolagem), Miolo(coluna, largura));
  gtk_widget_set_vexpand(rolagem, TRUE);
  gtk_box_pack_start(GTK_BOX(raiz), rolagem, TRUE, TRUE, 0);
  return rolagem;
}

void guardarNaRaiz(GtkWidget* raiz, const char* chave, void* estado, void (*soltar)(void*)) {
  g_object_set_data_full(G_OBJECT(raiz), chave, estado, soltar);
}

CargaAdmin::CargaAdmin(GtkWidget* raiz, int& carga)
    : vivo_(raiz), carga_(carga), minha_(++carga), antes_(guarda_.capturar()) {}

base::Tarefa<FimDaCarga> CargaAdmin::esperar(std::function<base::Tarefa<nlohmann::json>()> pedido,
                                             nlohmann::json& resposta, std::string& falha) {
  bool respondeu = false;
  try {
    auto tarefa = pedido();
    resposta = co_await std::move(tarefa);
    respondeu = true;
  } catch (const std::exception& x) {
    falha = base::semPrefixoDeExcecao(x.what());
  }
  const bool mesmaConta = guarda_.atual(antes_);
  if (!vivo_ || minha_ != carga_) co_return FimDaCarga::descartada;
  if (!mesmaConta) co_return FimDaCarga::outraConta;
  co_return respondeu ? FimDaCarga::resposta : FimDaCarga::falha;
}

} // namespace zerezi
