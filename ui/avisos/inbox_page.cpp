#include "ui/avisos/inbox_page.hpp"

#include <gtk/gtk.h>

#include <memory>

#include <nlohmann/json.hpp>

#include "app/estado/familias/aparelho_da_conta.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "base/cancelamento.hpp"
#include "base/json_campos.hpp"
#include "base/tarefa.hpp"
#include "base/tipos_gio.hpp"
#include "sync/zi_vidu.hpp"
#include "textos/idioma.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace {

struct PaginaDeAvisos {
  AppState& estado;
  GtkWidget* raiz = nullptr; // nullptr once the page is gone
  GtkWidget* corpo = nullptr;
  GtkWidget* marcarTudo = nullptr;
  nlohmann::json avisos = nlohmann::json::array();
  bool carregando = true;
  std::string erro;
  base::EscopoDeTarefas escopo;

  explicit PaginaDeAvisos(AppState& e) : estado(e) {}

  static bool lido(const nlohmann::json& a) { return a.is_object() && a.value("lida", false) == true; }
  bool temNaoLido() const {
    for (const auto& a : avisos)
      if (!lido(a)) return true;
    return false;
  }

  void mostrar();
  base::Tarefa<void> carregar();
  base::Tarefa<void> marcarTodas();
};

// Without the account service there is no client.
base::Tarefa<std::optional<ZiVidu>> clienteDosAvisos(AppState& estado) {
  if (!sincronizacaoDaConta(estado).syncProvider()) co_return std::nullopt;
  auto criar = sincronizacaoDaConta(estado).clienteDaConta();
  co_return co_await std::move(criar);
}

std::string textoDe(const nlohmann::json& a, const char* campo) {
  if (!a.is_object() || !a.contains(campo)) return "";
  const auto& v = a[campo];
  return v.is_string() ? v.get<std::string>() : v.is_null() ? "" : v.dump();
}

void PaginaDeAvisos::mostrar() {
  if (!raiz) return;
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(corpo));
  for (GList* l = filhos; l; l = l->next) gtk_widget_destroy(GTK_WIDGET(l->data));
  g_list_free(filhos);
  gtk_widget_set_visible(marcarTudo, temNaoLido());
  GtkWidget* conteudo = nullptr;
  if (carregando) {
    conteudo = gtk_spinner_new();
    gtk_widget_set_name(conteudo, "avisos-carregando");
    gtk_spinner_start(GTK_SPINNER(conteudo));
  } else if (!erro.empty()) {
    conteudo = gtk_label_new(erro.c_str());
    gtk_widget_set_name(conteudo, "avisos-erro");
    gtk_label_set_line_wrap(GTK_LABEL(conteudo), TRUE);
  } else if (avisos.empty()) {
    conteudo = gtk_label_new(
        t("Nada por aqui ainda. É onde a Tamsel avisa o que você ganhou e o que mudou na sua conta."));
    gtk_widget_set_name(conteudo, "avisos-vazio");
    gtk_label_set_line_wrap(GTK_LABEL(conteudo), TRUE);
    gtk_label_set_justify(GTK_LABEL(conteudo), GTK_JUSTIFY_CENTER);
  } else {
    conteudo = gtk_list_box_new();
    gtk_widget_set_name(conteudo, "lista-de-avisos");
    gtk_list_box_set_selection_mode(GTK_LIST_BOX(conteudo), GTK_SELECTION_NONE);
    for (const auto& a : avisos) {
      GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
      gtk_widget_set_name(linha, ("aviso-" + textoDe(a, "id")).c_str());
      gtk_container_set_border_width(GTK_CONTAINER(linha), 8);
      GtkWidget* titulo = gtk_label_new(textoDe(a, "titulo").c_str());
      gtk_label_set_xalign(GTK_LABEL(titulo), 0);
      if (!lido(a)) gtk_style_context_add_class(gtk_widget_get_style_context(titulo), "titulo");
      GtkWidget* texto = gtk_label_new(textoDe(a, "texto").c_str());
      gtk_label_set_xalign(GTK_LABEL(texto), 0);
      gtk_label_set_line_wrap(GTK_LABEL(texto), TRUE);
      gtk_style_context_add_class(gtk_widget_get_style_context(texto), "dim-label");
      gtk_box_pack_start(GTK_BOX(linha), titulo, FALSE, FALSE, 0);
      gtk_box_pack_start(GTK_BOX(linha), texto, FALSE, FALSE, 0);
      gtk_container_add(GTK_CONTAINER(conteudo), linha);
    }
  }
  gtk_box_pack_start(GTK_BOX(corpo), conteudo, TRUE, TRUE, 0);
  gtk_widget_show_all(conteudo);
}

base::Tarefa<void> PaginaDeAvisos::carregar() {
  carregando = true;
  erro.clear();
  mostrar();
  try {
    auto criar = clienteDosAvisos(estado);
    std::optional<ZiVidu> cliente = co_await std::move(criar);
    if (!cliente) throw std::runtime_error("Entre na sua conta para ver a caixa.");
    auto pedido = cliente->inbox();
    const nlohmann::json r = co_await std::move(pedido);
    if (!raiz) co_return;
    const nlohmann::json* dados = base::campo::membro(r, "data");
    avisos = dados && dados->is_array() ? *dados : nlohmann::json::array();
    // Opening the page reads them all; the list keeps showing which were new.
    if (temNaoLido()) {
      auto lidas = cliente->marcarTodasLidas();
      co_await std::move(lidas);
    }
    auto contagem = aparelhoDaConta(estado).atualizarNaoLidas();
    co_await std::move(contagem);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    if (raiz) erro = e.what();
  }
  if (!raiz) co_return;
  carregando = false;
  mostrar();
}

base::Tarefa<void> PaginaDeAvisos::marcarTodas() {
  try {
    auto criar = clienteDosAvisos(estado);
    std::optional<ZiVidu> cliente = co_await std::move(criar);
    if (cliente) {
      auto lidas = cliente->marcarTodasLidas();
      co_await std::move(lidas);
    }
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    g_debug("[avisos] nao marquei como lidos: %s", e.what());
  }
  if (!raiz) co_return;
  auto recarga = carregar();
  co_await std::move(recarga);
}

} // namespace

GtkWidget* InboxPage(AppState& estado) {
  auto* p = new PaginaDeAvisos(estado);
  p->raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(p->raiz, "inbox_page");
  gtk_container_set_border_width(GTK_CONTAINER(p->raiz), 16);
  GtkWidget* barra = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  GtkWidget* titulo = gtk_label_new(t("Meus avisos"));
  gtk_style_context_add_class(gtk_widget_get_style_context(titulo), "titulo");
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  gtk_box_pack_start(GTK_BOX(barra), titulo, TRUE, TRUE, 0);
  p->marcarTudo = gtk_button_new_with_label(t("Marcar tudo"));
  gtk_widget_set_name(p->marcarTudo, "avisos-marcar-tudo");
  gtk::aoClicar(p->marcarTudo, [p] { p->escopo.disparar(p->marcarTodas(), "marcar avisos como lidos"); });
  gtk_box_pack_end(GTK_BOX(barra), p->marcarTudo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(p->raiz), barra, FALSE, FALSE, 0);
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  p->corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_size_request(p->corpo, -1, -1);
  gtk_container_add(GTK_CONTAINER(rolagem), p->corpo);
  gtk_box_pack_start(GTK_BOX(p->raiz), rolagem, TRUE, TRUE, 0);
  gtk_widget_show_all(p->raiz);
  gtk_widget_set_no_show_all(p->marcarTudo, TRUE);
  g_object_set_data_full(G_OBJECT(p->raiz), "zerezi-pagina-de-avisos", p,
                         [](gpointer d) { delete static_cast<PaginaDeAvisos*>(d); });
  g_signal_connect(p->raiz, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     static_cast<PaginaDeAvisos*>(d)->raiz = nullptr;
                   }),
                   p);
  p->escopo.disparar(p->carregar(), "carregar avisos");
  return p->raiz;
}

} // namespace zerezi
