#include "ui/dialogos/dialogos_das_acoes.hpp"

#include <gtk/gtk.h>

#include <memory>

#include "app/janela/navegador.hpp"
#include "base/objeto_g.hpp"
#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/avisos_na_tela/esconder_avisos.hpp"
#include "ui/dialogos/aguarda_resposta.hpp"
#include "ui/menus/menu_com_secoes.hpp"

namespace zerezi::acoes {

namespace {

GtkWindow* janelaDe(GtkWidget* origem) {
  GtkWidget* topo = origem ? gtk_widget_get_toplevel(origem) : nullptr;
  if (GTK_IS_WINDOW(topo)) return GTK_WINDOW(topo);
  Navegador* n = Navegador::raiz();
  return n ? n->janela() : nullptr;
}

GtkWidget* novoDialogo(GtkWidget* origem, const std::string& nome, const std::string& titulo) {
  GtkWidget* d = gtk_dialog_new();
  gtk_widget_set_name(d, nome.c_str());
  gtk_window_set_title(GTK_WINDOW(d), titulo.c_str());
  gtk_window_set_modal(GTK_WINDOW(d), TRUE);
  if (GtkWindow* janela = janelaDe(origem)) {
    gtk_window_set_transient_for(GTK_WINDOW(d), janela);
    gtk_window_set_destroy_with_parent(GTK_WINDOW(d), TRUE);
  }
  gtk_window_set_default_size(GTK_WINDOW(d), 420, -1);
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
  gtk_container_set_border_width(GTK_CONTAINER(area), 12);
  gtk_box_set_spacing(GTK_BOX(area), 8);
  GtkWidget* cabeca = gtk_label_new(titulo.c_str());
  gtk_widget_set_name(cabeca, "dialogo-titulo");
  gtk_label_set_xalign(GTK_LABEL(cabeca), 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(cabeca), "titulo");
  gtk_box_pack_start(GTK_BOX(area), cabeca, FALSE, FALSE, 0);
  return d;
}

GtkWidget* texto(const std::string& t) {
  GtkWidget* r = gtk_label_new(t.c_str());
  gtk_widget_set_name(r, "dialogo-texto");
  gtk_label_set_xalign(GTK_LABEL(r), 0);
  gtk_label_set_line_wrap(GTK_LABEL(r), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(r), 48);
  return r;
}

// Answers start at 1; "Cancelar" is GTK_RESPONSE_CANCEL.
void botoes(GtkWidget* d, const std::vector<BotaoDoDialogo>& lista, bool comCancelar = true) {
  if (comCancelar) {
    GtkWidget* cancelar = gtk_dialog_add_button(GTK_DIALOG(d), t("Cancelar"), GTK_RESPONSE_CANCEL);
    gtk_widget_set_name(cancelar, "dialogo-botao-cancelar");
  }
  for (std::size_t i = 0; i < lista.size(); ++i) {
    const auto& b = lista[i];
    GtkWidget* w = gtk_dialog_add_button(GTK_DIALOG(d), b.rotulo.c_str(), static_cast<int>(i) + 1);
    gtk_widget_set_name(w, ("dialogo-botao-" + b.resposta).c_str());
    auto* estilo = gtk_widget_get_style_context(w);
    if (b.perigo) gtk_style_context_add_class(estilo, b.preenchido ? "destructive-action" : "perigo");
    else if (b.preenchido) gtk_style_context_add_class(estilo, "suggested-action");
    if (b.preenchido) gtk_dialog_set_default_response(GTK_DIALOG(d), static_cast<int>(i) + 1);
  }
}

std::optional<std::string> respostaDe(int id, const std::vector<BotaoDoDialogo>& lista) {
  if (id < 1 || id > static_cast<int>(lista.size())) return std::nullopt;
  return lista[static_cast<std::size_t>(id) - 1].resposta;
}

} // namespace

base::Tarefa<std::optional<std::string>> escolherNoMenu(GtkWidget* origem, std::vector<pastas::OpcaoDoMenu> opcoes,
                                                        LugarDoMenu lugar, std::string prefixo) {
  if (!origem || opcoes.empty()) co_return std::nullopt;
  std::vector<SecaoDoMenu<std::string>> secoes(1);
  for (auto& o : opcoes) {
    ItemDoMenu<std::string> item{.rotulo = o.rotulo, .icone = o.icone, .valor = o.valor, .perigo = o.perigo};
    item.chave = prefixo + o.valor;
    secoes[0].itens.push_back(std::move(item));
  }
  if (!lugar.noPonteiro) {
    auto menu = menuNoControle<std::string>(origem, std::move(secoes));
    co_return co_await std::move(menu);
  }
  // The hooks speak in screen coordinates; the menu in its window's.
  largura::Ponto ponto{lugar.x, lugar.y};
  GtkWidget* topo = gtk_widget_get_toplevel(origem);
  if (GdkWindow* janela = GTK_IS_WINDOW(topo) ? gtk_widget_get_window(topo) : nullptr) {
    int ox = 0, oy = 0;
    gdk_window_get_origin(janela, &ox, &oy);
    ponto.x -= ox;
    ponto.y -= oy;
  }
  auto menu = menuComSecoes<std::string>(origem, ponto, std::move(secoes));
  co_return co_await std::move(menu);
}

base::Tarefa<std::optional<std::string>> perguntar(GtkWidget* origem, std::string nome, std::string titulo,
                                                   std::string corpo, std::vector<BotaoDoDialogo> lista,
                                                   ComCancelar cancelar) {
  GtkWidget* d = novoDialogo(origem, nome, titulo);
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(d))), texto(corpo), FALSE, FALSE, 0);
  botoes(d, lista, cancelar == ComCancelar::sim);
  const int id = co_await dialogos::AguardaResposta(d, std::nullopt);
  co_return respostaDe(id, lista);
}

base::Tarefa<std::optional<std::string>> pedirTexto(GtkWidget* origem, PedidoDeTexto pedido) {
  GtkWidget* d = novoDialogo(origem, pedido.nome, pedido.titulo);
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
  if (!pedido.rotulo.empty()) gtk_box_pack_start(GTK_BOX(area), texto(pedido.rotulo), FALSE, FALSE, 0);
  GtkWidget* campo = gtk_entry_new();
  gtk_widget_set_name(campo, "dialogo-campo");
  gtk_entry_set_text(GTK_ENTRY(campo), pedido.valor.c_str());
  if (!pedido.dica.empty()) gtk_entry_set_placeholder_text(GTK_ENTRY(campo), pedido.dica.c_str());
  if (pedido.limite > 0) gtk_entry_set_max_length(GTK_ENTRY(campo), pedido.limite);
  gtk_entry_set_activates_default(GTK_ENTRY(campo), TRUE);
  gtk_box_pack_start(GTK_BOX(area), campo, FALSE, FALSE, 0);
  if (!pedido.nota.empty()) {
    GtkWidget* nota = texto(pedido.nota);
    gtk_style_context_add_class(gtk_widget_get_style_context(nota), "dim-label");
    gtk_box_pack_start(GTK_BOX(area), nota, FALSE, FALSE, 0);
  }
  const std::vector<BotaoDoDialogo> lista = {{.rotulo = pedido.confirmar, .resposta = "confirmar", .preenchido = true}};
  botoes(d, lista);
  gtk_widget_grab_focus(campo);
  // The dialog goes with the wait: its text is kept as it changes.
  auto atual = std::make_shared<std::string>(pedido.valor);
  g_signal_connect_data(campo, "changed", G_CALLBACK(+[](GtkEditable* e, gpointer d) {
                          *static_cast<std::shared_ptr<std::string>*>(d)->get() = gtk_entry_get_text(GTK_ENTRY(e));
                        }),
                        new std::shared_ptr<std::string>(atual),
                        [](gpointer d, GClosure*) { delete static_cast<std::shared_ptr<std::string>*>(d); },
                        GConnectFlags{});
  const int id = co_await dialogos::AguardaResposta(d, std::nullopt);
  if (!respostaDe(id, lista)) co_return std::nullopt;
  co_return *atual;
}

void avisar(GtkWidget* origem, const std::string& texto, bool esconderAntes) {
  if (esconderAntes) esconderAvisos(origem);
  AvisoNoTopo a;
  a.texto = texto;
  if (origem) avisarNoTopo(origem, std::move(a));
  else avisarNoTopo(std::move(a));
}

GtkWidget* lateralDe(GtkWidget* w) {
  for (GtkWidget* p = w; p; p = gtk_widget_get_parent(p)) {
    if (g_strcmp0(gtk_widget_get_name(p), "barra_lateral") == 0) return p;
  }
  return w ? gtk_widget_get_toplevel(w) : nullptr;
}

} // namespace zerezi::acoes
