#include "ui/pecas/selo.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>

#include "app/trilho/selos.hpp"
#include "ia_local/estado_visivel.hpp"
#include "ia_local/veredito.hpp"
#include "mensagens/estado/mensageiros.hpp"
#include "textos/idioma.hpp"
#include "ui/pecas/superficies.hpp"

namespace zerezi {

std::string rgba(std::uint32_t cor, double opacidade) { return corCssDaSuperficie(0xFF000000u | cor, opacidade); }

namespace {

std::string hex(std::uint32_t cor) {
  char texto[16];
  std::snprintf(texto, sizeof texto, "#%06X", cor & 0xFFFFFF);
  return texto;
}

GtkWidget* imagem(const std::string& icone, int px, std::uint32_t cor) { return iconeColorido(icone, px, hex(cor)); }

} // namespace

GtkWidget* iconeColorido(const std::string& nome, int px, const std::string& cor) {
  GtkWidget* i = gtk_image_new_from_icon_name(nome.c_str(), GTK_ICON_SIZE_MENU);
  gtk_image_set_pixel_size(GTK_IMAGE(i), px);
  estilizar(i, "image { color: " + cor + "; }");
  return i;
}

GtkWidget* rotuloEstilizado(const std::string& texto, const std::string& css, bool reticencias) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  if (reticencias) {
    gtk_label_set_ellipsize(GTK_LABEL(l), PANGO_ELLIPSIZE_END);
    gtk_label_set_single_line_mode(GTK_LABEL(l), TRUE);
  }
  estilizar(l, "label { " + css + " }");
  return l;
}

GtkWidget* SeloDeContagem(const char* nome) {
  GtkWidget* l = gtk_label_new("");
  gtk_widget_set_name(l, nome);
  gtk_widget_set_halign(l, GTK_ALIGN_END);
  gtk_widget_set_valign(l, GTK_ALIGN_START);
  estilizar(l, "label { font-size: 9px; font-weight: bold; color: white; background-color: " + rgba(kVermelho, 1.0) +
                   "; border-radius: 8px; padding: 0 4px; min-width: 8px; }");
  gtk_widget_set_no_show_all(l, TRUE);
  return l;
}

void definirContagem(GtkWidget* selo, long long contagem) {
  gtk_label_set_text(GTK_LABEL(selo), std::to_string(contagem).c_str());
  gtk_widget_set_visible(selo, contagem > 0);
}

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

GtkWidget* SeloDoCatalogo(const std::optional<Veredito>& veredito) {
  if (!veredito) {
    GtkWidget* vazio = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_widget_set_name(vazio, "selo-do-catalogo-vazio");
    gtk_widget_show(vazio);
    return vazio;
  }
  std::uint32_t cor = kVerde;
  const char* icone = "emblem-ok-symbolic";
  std::string corDoTexto;
  switch (veredito->selo) {
  case Veredito::Selo::liso: break;
  case Veredito::Selo::lento:
    cor = kAmbar;
    icone = "power-profile-balanced-symbolic";
    break;
  case Veredito::Selo::naoCabe:
    cor = kVermelho;
    icone = "action-unavailable-symbolic";
    break;
  }
  // The theme's error colour for a model that does not fit.
  const bool erro = veredito->selo == Veredito::Selo::naoCabe;
  const std::string tinta = erro ? "@error_color" : hex(cor);
  const std::string fundo = erro ? "alpha(@error_color, 0.12)" : rgba(cor, 0.12);
  const std::string borda = erro ? "alpha(@error_color, 0.28)" : rgba(cor, 0.28);
  GtkWidget* pilula = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  gtk_widget_set_name(pilula, "selo-do-catalogo");
  estilizar(pilula, "box { border-radius: 20px; padding: 2px 8px; background-color: " + fundo + "; border: 1px solid " +
                        borda + "; }");
  GtkWidget* i = iconeColorido(icone, 14, tinta);
  gtk_box_pack_start(GTK_BOX(pilula), i, FALSE, FALSE, 0);
  GtkWidget* l = gtk_label_new(veredito->rotulo().c_str());
  gtk_widget_set_name(l, "selo-texto");
  estilizar(l, "label { font-size: 11.5px; font-weight: bold; color: " + tinta + "; }");
  gtk_box_pack_start(GTK_BOX(pilula), l, FALSE, FALSE, 0);
  std::string dica = veredito->explicacao;
  if (!veredito->sugestao.empty()) dica += "\n" + veredito->sugestao;
  gtk_widget_set_tooltip_text(pilula, dica.c_str());
  gtk_widget_set_halign(pilula, GTK_ALIGN_START);
  gtk_widget_show_all(pilula);
  return pilula;
}

GtkWidget* SeloDoCanal(const std::string& canal, int tamanho) {
  const auto m = Mensageiros::de(canal);
  GtkWidget* area = gtk_drawing_area_new();
  gtk_widget_set_name(area, ("selo-canal-" + canal).c_str());
  gtk_widget_set_size_request(area, tamanho, tamanho);
  gtk_widget_set_tooltip_text(area, m->nome().c_str());
  struct Desenho {
    std::uint32_t cor;
    std::string icone;
    int tamanho;
  };
  auto* d = new Desenho{m->cor(), m->icone(), tamanho};
  g_object_set_data_full(G_OBJECT(area), "zerezi-canal", d, [](gpointer p) { delete static_cast<Desenho*>(p); });
  auto pintarCanal = +[](GtkWidget* w, cairo_t* cr, gpointer p) -> gboolean {
                     const auto* d = static_cast<Desenho*>(p);
                     const double r = d->tamanho / 2.0;
                     // A ring of the surface colour parts it from what lies under it.
                     GdkRGBA fundo{1, 1, 1, 1};
                     gtk_style_context_lookup_color(gtk_widget_get_style_context(w), "theme_base_color", &fundo);
                     cairo_arc(cr, r, r, r, 0, 2 * G_PI);
                     gdk_cairo_set_source_rgba(cr, &fundo);
                     cairo_fill(cr);
                     cairo_arc(cr, r, r, std::max(0.0, r - 1.5), 0, 2 * G_PI);
                     cairo_set_source_rgb(cr, ((d->cor >> 16) & 0xFF) / 255.0, ((d->cor >> 8) & 0xFF) / 255.0,
                                          (d->cor & 0xFF) / 255.0);
                     cairo_fill(cr);
                     const int lado = std::max(1, static_cast<int>(0.6 * d->tamanho));
                     GtkIconInfo* info = gtk_icon_theme_lookup_icon(gtk_icon_theme_get_default(), d->icone.c_str(),
                                                                    lado, GTK_ICON_LOOKUP_FORCE_SIZE);
                     if (!info) return FALSE;
                     const GdkRGBA branco{1, 1, 1, 1};
                     GdkPixbuf* px = gtk_icon_info_load_symbolic(info, &branco, nullptr, nullptr, nullptr, nullptr,
                                                                 nullptr);
                     g_object_unref(info);
                     if (!px) return FALSE;
                     gdk_cairo_set_source_pixbuf(cr, px, r - gdk_pixbuf_get_width(px) / 2.0,
                                                 r - gdk_pixbuf_get_height(px) / 2.0);
                     cairo_paint(cr);
                     g_object_unref(px);
                     return FALSE;
};
  g_signal_connect(area, "draw", G_CALLBACK(pintarCanal), d);
  gtk_widget_show(area);
  return area;
}

GtkWidget* MarcaDeNovo() {
  GtkWidget* r = gtk_label_new(t("Novo"));
  gtk_widget_set_name(r, "marca-de-novo");
  // The theme's accent colours; the tertiary role has no name in GTK themes.
  estilizar(r, "label { border-radius: 6px; padding: 1px 6px; font-size: 10.5px; font-weight: 800;"
               " letter-spacing: 0.2px; color: @theme_selected_fg_color; background-color: @theme_selected_bg_color; }");
  gtk_widget_set_valign(r, GTK_ALIGN_CENTER);
  gtk_widget_set_halign(r, GTK_ALIGN_START);
  gtk_widget_show(r);
  return r;
}

GtkWidget* SeloDaIaLocal(EstadoVisivel estado) {
  GtkWidget* r = gtk_label_new(textoDoSeloDoEstado(estado));
  gtk_widget_set_name(r, (std::string("ia-local-selo-") + nomeDe(estado)).c_str());
  const std::string base = "label { border-radius: 999px; padding: 0 4px; min-width: 8px; font-size: 8px;"
                           " font-weight: 900; ";
  if (estado == EstadoVisivel::desligado)
    estilizar(r, base + "background-color: shade(@theme_bg_color, 0.88); border: 1px solid @borders;"
                        " color: alpha(@theme_fg_color, 0.62); }");
  else
    estilizar(r, base + "background-color: " + corDoEstado(estado) + "; color: white; }");
  gtk_widget_set_halign(r, GTK_ALIGN_END);
  gtk_widget_set_valign(r, GTK_ALIGN_START);
  gtk_widget_show(r);
  return r;
}

} // namespace zerezi
