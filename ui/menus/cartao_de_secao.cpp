// The titled card that groups the settings of a section.
#include <gtk/gtk.h>

#include "ui/menus/menu_com_secoes.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace {

constexpr const char* kCssDoCartaoDeSecao = R"(
.cartao-de-secao { background-color: alpha(@theme_fg_color, 0.04); border-radius: 16px; padding: 14px 16px 8px 16px; }
.cartao-de-secao .ladrilho { border-radius: 10px; background-color: alpha(@theme_selected_bg_color, 0.12); }
.cartao-de-secao .ladrilho image { color: @theme_selected_bg_color; }
.cartao-de-secao.perigo .ladrilho { background-color: alpha(@error_color, 0.12); }
.cartao-de-secao.perigo .ladrilho image, .cartao-de-secao.perigo label.titulo { color: @error_color; }
.cartao-de-secao label.titulo { font-weight: 700; }
.cartao-de-secao label.subtitulo { font-size: 12.5px; opacity: 0.7; }
)";

void instalarEstilo() {
  static bool instalado = false;
  if (!instalado) instalado = gtk::instalarCss(kCssDoCartaoDeSecao);
}

// Where the control stands now: the end of the heading or a line of its own.
struct LugaresDoControle {
  GtkWidget* controle = nullptr;
  GtkWidget* noCabecalho = nullptr;
  GtkWidget* emLinha = nullptr;
};

void recolocar(GtkWidget* cartao) {
  auto* l = static_cast<LugaresDoControle*>(g_object_get_data(G_OBJECT(cartao), "zerezi-lugares"));
  GtkWidget* topo = gtk_widget_get_toplevel(cartao);
  if (!l || !GTK_IS_WINDOW(topo)) return;
  GtkWidget* lugar = largura::janelaEstreita(gtk_widget_get_allocated_width(topo)) ? l->emLinha : l->noCabecalho;
  if (gtk_widget_get_parent(l->controle) == lugar) return;
  gtk::mudarDeLugar(l->controle, lugar);
  gtk_widget_set_visible(l->emLinha, lugar == l->emLinha);
}

} // namespace

GtkWidget* CartaoDeSecao::criar(CamposDoCartaoDeSecao c) {
  instalarEstilo();
  GtkWidget* cartao = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(cartao, "cartao-de-secao");
  auto* ctx = gtk_widget_get_style_context(cartao);
  gtk_style_context_add_class(ctx, "cartao-de-secao");
  if (c.perigo) gtk_style_context_add_class(ctx, "perigo");
  gtk_widget_set_margin_bottom(cartao, 14);

  GtkWidget* cabecalho = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  GtkWidget* ladrilho = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(ladrilho), "ladrilho");
  gtk_widget_set_size_request(ladrilho, 32, 32);
  gtk_widget_set_valign(ladrilho, GTK_ALIGN_START);
  GtkWidget* icone = gtk_image_new_from_icon_name(c.icone.c_str(), GTK_ICON_SIZE_MENU);
  gtk_image_set_pixel_size(GTK_IMAGE(icone), 18);
  gtk_box_set_center_widget(GTK_BOX(ladrilho), icone);
  gtk_box_pack_start(GTK_BOX(cabecalho), ladrilho, FALSE, FALSE, 0);

  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  GtkWidget* titulo = gtk_label_new(c.titulo.c_str());
  gtk_widget_set_name(titulo, "cartao-de-secao-titulo");
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  gtk_label_set_line_wrap(GTK_LABEL(titulo), TRUE);
  gtk_style_context_add_class(gtk_widget_get_style_context(titulo), "titulo");
  gtk_box_pack_start(GTK_BOX(textos), titulo, FALSE, FALSE, 0);
  if (c.subtitulo) {
    GtkWidget* s = gtk_label_new(c.subtitulo->c_str());
    gtk_label_set_xalign(GTK_LABEL(s), 0);
    gtk_label_set_line_wrap(GTK_LABEL(s), TRUE);
    gtk_style_context_add_class(gtk_widget_get_style_context(s), "subtitulo");
    gtk_box_pack_start(GTK_BOX(textos), s, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(cabecalho), textos, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(cartao), cabecalho, FALSE, FALSE, 0);

  if (c.controle) {
    auto* l = new LugaresDoControle{c.controle, gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0),
                                    gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0)};
    gtk_widget_set_name(l->noCabecalho, "cartao-de-secao-controle-no-cabecalho");
    gtk_widget_set_name(l->emLinha, "cartao-de-secao-controle-em-linha");
    gtk_widget_set_valign(l->noCabecalho, GTK_ALIGN_START);
    gtk_box_pack_end(GTK_BOX(cabecalho), l->noCabecalho, FALSE, FALSE, 0);
    // Starts under the title: past the tile and the gap.
    gtk_widget_set_margin_start(l->emLinha, 32 + 12);
    gtk_widget_set_margin_top(l->emLinha, 8);
    gtk_widget_set_halign(l->emLinha, GTK_ALIGN_START);
    gtk_widget_set_no_show_all(l->emLinha, TRUE);
    gtk_box_pack_start(GTK_BOX(cartao), l->emLinha, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(l->noCabecalho), c.controle, FALSE, FALSE, 0);
    g_object_set_data_full(G_OBJECT(cartao), "zerezi-lugares", l, [](gpointer d) { delete static_cast<LugaresDoControle*>(d); });
    // Moving the control inside an allocation would relayout under GTK's feet.
    g_signal_connect(cartao, "size-allocate", G_CALLBACK(+[](GtkWidget* w, GdkRectangle*, gpointer) {
                       g_idle_add_full(
                           G_PRIORITY_HIGH_IDLE,
                           +[](gpointer d) -> gboolean {
                             recolocar(GTK_WIDGET(d));
                             return G_SOURCE_REMOVE;
                           },
                           g_object_ref(w), g_object_unref);
                     }),
                     nullptr);
  }

  GtkWidget* conteudo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_margin_top(conteudo, 8);
  for (GtkWidget* f : c.filhos) {
    gtk_widget_set_hexpand(f, TRUE);
    gtk_box_pack_start(GTK_BOX(conteudo), f, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(cartao), conteudo, FALSE, FALSE, 0);
  return cartao;
}

} // namespace zerezi
