#include "ui/moldura/selo.hpp"

#include <gtk/gtk.h>

#include <cstdio>

#include "app/trilho/selos.hpp"
#include "textos/idioma.hpp"
#include "ui/chat/superficies.hpp"

namespace zerezi {

std::string rgba(std::uint32_t cor, double opacidade) { return corCss(0xFF000000u | cor, opacidade); }

namespace {

std::string hex(std::uint32_t cor) {
  char texto[16];
  std::snprintf(texto, sizeof texto, "#%06X", cor & 0xFFFFFF);
  return texto;
}

GtkWidget* imagem(const std::string& icone, int px, std::uint32_t cor) {
  GtkWidget* i = gtk_image_new_from_icon_name(icone.c_str(), GTK_ICON_SIZE_MENU);
  gtk_image_set_pixel_size(GTK_IMAGE(i), px);
  estilizar(i, "image { color: " + hex(cor) + "; }");
  return i;
}

} // namespace

GtkWidget* SeloZerezi(CamposDoSelo campos) {
  GtkWidget* pilula = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  estilizar(pilula, "box { border-radius: 20px; padding: 2px 7px; background-color: " + rgba(campos.cor, 0.13) +
                        "; border: 1px solid " + rgba(campos.cor, 0.34) + "; }");
  if (!campos.icone.empty()) gtk_box_pack_start(GTK_BOX(pilula), imagem(campos.icone, 12, campos.cor), FALSE, FALSE, 0);
  if (!campos.soIcone) {
    GtkWidget* rotulo = gtk_label_new(campos.texto.c_str());
    gtk_widget_set_name(rotulo, "selo-texto");
    gtk_label_set_ellipsize(GTK_LABEL(rotulo), PANGO_ELLIPSIZE_END);
    gtk_label_set_single_line_mode(GTK_LABEL(rotulo), TRUE);
    estilizar(rotulo, "label { font-size: 10px; font-weight: 800; color: " + hex(campos.cor) + "; }");
    gtk_box_pack_start(GTK_BOX(pilula), rotulo, FALSE, FALSE, 0);
  }
  GtkWidget* raiz = pilula;
  if (campos.aoTocar) {
    raiz = gtk_button_new();
    gtk_button_set_relief(GTK_BUTTON(raiz), GTK_RELIEF_NONE);
    estilizar(raiz, "button { padding: 0; min-height: 0; min-width: 0; }");
    gtk_container_add(GTK_CONTAINER(raiz), pilula);
    auto* f = new std::function<void()>(std::move(campos.aoTocar));
    g_signal_connect_data(raiz, "clicked", G_CALLBACK(+[](GtkButton*, gpointer d) {
                            (*static_cast<std::function<void()>*>(d))();
                          }),
                          f, [](gpointer d, GClosure*) { delete static_cast<std::function<void()>*>(d); },
                          GConnectFlags(0));
    const std::string nome = campos.dica.empty() ? campos.texto : campos.dica;
    atk_object_set_name(gtk_widget_get_accessible(raiz), nome.c_str());
  }
  gtk_widget_set_name(raiz, "selo-zerezi");
  gtk_widget_set_halign(raiz, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(raiz, GTK_ALIGN_CENTER);
  if (!campos.dica.empty()) gtk_widget_set_tooltip_text(raiz, campos.dica.c_str());
  gtk_widget_show_all(raiz);
  return raiz;
}

GtkWidget* SeloDoPapel(const PapelDaConta& papel, bool soIcone, std::string dica) {
  GtkWidget* s = SeloZerezi({.texto = papel.rotulo, .cor = papel.cor, .icone = papel.icone, .soIcone = soIcone,
                             .dica = std::move(dica)});
  gtk_widget_set_name(s, "selo-do-papel");
  return s;
}

GtkWidget* SeloDoEstadoDoModelo(std::string_view estado) {
  const EstadoDoModelo e = estadoDoModelo(estado);
  GtkWidget* r = gtk_label_new(e.texto.c_str());
  gtk_widget_set_name(r, "selo-estado-do-modelo");
  estilizar(r, "label { border-radius: 999px; padding: 2px 9px; font-size: 12px; font-weight: 600; color: " +
                   hex(e.cor) + "; background-color: " + rgba(e.cor, 0.12) + "; border: 1px solid " +
                   rgba(e.cor, 0.5) + "; }");
  gtk_widget_set_halign(r, GTK_ALIGN_START);
  gtk_widget_show(r);
  return r;
}

GtkWidget* MarcaDeNovo() {
  GtkWidget* r = gtk_label_new(t("Novo"));
  gtk_widget_set_name(r, "marca-de-novo");
  // The theme's accent colours; the tertiary role has no name in GTK themes.
  estilizar(r, "label { border-radius: 6px; padding: 1px 6px; font-size: 10.5px; font-weight: 800;"
               " letter-spacing: 0.2px; color: @theme_selected_fg_color; background-color: @theme_selected_bg_color; }");
  gtk_widget_set_valign(r, GTK_ALIGN_CENTER);
  gtk_widget_show(r);
  return r;
}

} // namespace zerezi
