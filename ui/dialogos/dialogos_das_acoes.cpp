#include "ui/dialogos/dialogos_das_acoes.hpp"

#include <gtk/gtk.h>

#include <algorithm>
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

namespace {

// A text view of `minimas` to `maximas` lines with its hint over it while
// empty (a text view has no placeholder of its own).
GtkWidget* campoDeVariasLinhas(const PedidoDeTexto& pedido, std::shared_ptr<std::string> atual, GtkWidget** campo) {
  GtkWidget* vista = gtk_text_view_new();
  *campo = vista;
  gtk_widget_set_name(vista, "dialogo-campo");
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(vista), GTK_WRAP_WORD_CHAR);
  gtk_text_view_set_left_margin(GTK_TEXT_VIEW(vista), 6);
  gtk_text_view_set_right_margin(GTK_TEXT_VIEW(vista), 6);
  gtk_text_view_set_top_margin(GTK_TEXT_VIEW(vista), 4);
  gtk_text_view_set_bottom_margin(GTK_TEXT_VIEW(vista), 4);
  GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(vista));
  gtk_text_buffer_set_text(buffer, pedido.valor.c_str(), -1);
  if (!pedido.dica.empty()) atk_object_set_description(gtk_widget_get_accessible(vista), pedido.dica.c_str());
  atk_object_set_name(gtk_widget_get_accessible(vista), (pedido.rotulo.empty() ? pedido.titulo : pedido.rotulo).c_str());
  PangoFontMetrics* m = pango_context_get_metrics(gtk_widget_get_pango_context(vista), nullptr, nullptr);
  const int linha = PANGO_PIXELS(pango_font_metrics_get_ascent(m) + pango_font_metrics_get_descent(m));
  pango_font_metrics_unref(m);
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(rolagem), GTK_SHADOW_IN);
  gtk_scrolled_window_set_min_content_height(GTK_SCROLLED_WINDOW(rolagem), pedido.linhasMinimas * linha + 8);
  gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(rolagem),
                                             std::max(pedido.linhasMinimas, pedido.linhasMaximas) * linha + 8);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(rolagem), TRUE);
  gtk_container_add(GTK_CONTAINER(rolagem), vista);
  GtkWidget* sobre = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(sobre), rolagem);
  GtkWidget* dica = gtk_label_new(pedido.dica.c_str());
  gtk_widget_set_name(dica, "dialogo-dica");
  gtk_style_context_add_class(gtk_widget_get_style_context(dica), "dim-label");
  gtk_widget_set_halign(dica, GTK_ALIGN_START);
  gtk_widget_set_valign(dica, GTK_ALIGN_START);
  gtk_widget_set_margin_start(dica, 8);
  gtk_widget_set_margin_top(dica, 5);
  gtk_overlay_add_overlay(GTK_OVERLAY(sobre), dica);
  gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(sobre), dica, TRUE);
  gtk_widget_set_no_show_all(dica, TRUE);
  gtk_widget_set_visible(dica, pedido.valor.empty() && !pedido.dica.empty());
  struct Elo {
    std::shared_ptr<std::string> atual;
    GtkWidget* dica;
    bool temDica;
  };
  auto mudou = +[](GtkTextBuffer* b, gpointer d) {
    auto* elo = static_cast<Elo*>(d);
    GtkTextIter a, z;
    gtk_text_buffer_get_bounds(b, &a, &z);
    char* bruto = gtk_text_buffer_get_text(b, &a, &z, FALSE);
    *elo->atual = bruto ? bruto : "";
    g_free(bruto);
    gtk_widget_set_visible(elo->dica, elo->temDica && elo->atual->empty());
  };
  g_signal_connect_data(buffer, "changed", G_CALLBACK(mudou),
                        new Elo{std::move(atual), dica, !pedido.dica.empty()},
                        [](gpointer d, GClosure*) { delete static_cast<Elo*>(d); }, GConnectFlags{});
  return sobre;
}

} // namespace

base::Tarefa<std::optional<std::string>> pedirTexto(GtkWidget* origem, PedidoDeTexto pedido) {
  GtkWidget* d = novoDialogo(origem, pedido.nome, pedido.titulo);
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
  if (!pedido.rotulo.empty()) gtk_box_pack_start(GTK_BOX(area), texto(pedido.rotulo), FALSE, FALSE, 0);
  // The dialog goes with the wait: its text is kept as it changes.
  auto atual = std::make_shared<std::string>(pedido.valor);
  GtkWidget* campo = nullptr;
  if (pedido.linhasMaximas > 1) {
    gtk_box_pack_start(GTK_BOX(area), campoDeVariasLinhas(pedido, atual, &campo), TRUE, TRUE, 0);
  } else {
    campo = gtk_entry_new();
    gtk_widget_set_name(campo, "dialogo-campo");
    gtk_entry_set_text(GTK_ENTRY(campo), pedido.valor.c_str());
    if (!pedido.dica.empty()) gtk_entry_set_placeholder_text(GTK_ENTRY(campo), pedido.dica.c_str());
    if (pedido.limite > 0) gtk_entry_set_max_length(GTK_ENTRY(campo), pedido.limite);
    atk_object_set_name(gtk_widget_get_accessible(campo), (pedido.rotulo.empty() ? pedido.titulo : pedido.rotulo).c_str());
    gtk_entry_set_activates_default(GTK_ENTRY(campo), TRUE);
    gtk_box_pack_start(GTK_BOX(area), campo, FALSE, FALSE, 0);
    g_signal_connect_data(campo, "changed", G_CALLBACK(+[](GtkEditable* e, gpointer d) {
                            *static_cast<std::shared_ptr<std::string>*>(d)->get() = gtk_entry_get_text(GTK_ENTRY(e));
                          }),
                          new std::shared_ptr<std::string>(atual),
                          [](gpointer d, GClosure*) { delete static_cast<std::shared_ptr<std::string>*>(d); },
                          GConnectFlags{});
  }
  if (!pedido.nota.empty()) {
    GtkWidget* nota = texto(pedido.nota);
    gtk_style_context_add_class(gtk_widget_get_style_context(nota), "dim-label");
    gtk_box_pack_start(GTK_BOX(area), nota, FALSE, FALSE, 0);
  }
  const std::vector<BotaoDoDialogo> lista = {{.rotulo = pedido.confirmar, .resposta = "confirmar", .preenchido = true}};
  botoes(d, lista);
  if (pedido.exigeTexto) {
    // Insensitive, the default button also ignores Enter in the field.
    GtkWidget* confirmar = gtk_dialog_get_widget_for_response(GTK_DIALOG(d), 1);
    auto ajustar = +[](GtkWidget* botao, const std::string& texto) {
      gtk_widget_set_sensitive(botao, texto.find_first_not_of(" \t\r\n") != std::string::npos);
    };
    ajustar(confirmar, pedido.valor);
    GObject* fonte = GTK_IS_ENTRY(campo) ? G_OBJECT(campo) : G_OBJECT(gtk_text_view_get_buffer(GTK_TEXT_VIEW(campo)));
    struct Elo {
      std::shared_ptr<std::string> atual;
      GtkWidget* botao;
      void (*ajustar)(GtkWidget*, const std::string&);
    };
    // After the handler that keeps `atual`, connected before.
    g_signal_connect_data(fonte, "changed", G_CALLBACK(+[](GObject*, gpointer d) {
                            auto* e = static_cast<Elo*>(d);
                            e->ajustar(e->botao, *e->atual);
                          }),
                          new Elo{atual, confirmar, ajustar}, [](gpointer d, GClosure*) { delete static_cast<Elo*>(d); },
                          GConnectFlags{});
  }
  gtk_widget_grab_focus(campo);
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
