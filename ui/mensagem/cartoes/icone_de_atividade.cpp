#include "ui/mensagem/cartoes/icone_de_atividade.hpp"

#include <gtk/gtk.h>

#include <cmath>
#include <string_view>

#include "app/chat/cartoes/estilo_de_atividade.hpp"
#include "ui/mensagem/cartoes/estilo_dos_cartoes.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {
namespace {

struct Icone {
  std::string papel;
  std::uint32_t cor = 0;
  int tamanho = 18;
  bool girando = false;
  double angulo = 0;
  guint tique = 0;
  GdkPixbuf* imagem = nullptr;
  ~Icone() {
    if (imagem) g_object_unref(imagem);
  }
};

gboolean desenharIconeDeAtividade(GtkWidget* w, cairo_t* cr, gpointer d) {
  auto* i = static_cast<Icone*>(d);
  const double lado = i->tamanho;
  const GdkRGBA fundo = rgbaDe(i->cor, 0.09);
  gdk_cairo_set_source_rgba(cr, &fundo);
  gtk::retanguloArredondado(cr, 0, 0, lado, lado, std::min(7.0, lado / 2));
  cairo_fill(cr);
  const GdkRGBA frente = rgbaDe(i->cor, 1.0);
  if (i->girando) {
    const double r = lado * 0.56 / 2;
    cairo_set_line_width(cr, 1.6);
    gdk_cairo_set_source_rgba(cr, &frente);
    cairo_arc(cr, lado / 2, lado / 2, r - 0.8, i->angulo, i->angulo + 1.5 * M_PI);
    cairo_stroke(cr);
    return FALSE;
  }
  const int px = static_cast<int>(std::lround(lado * 0.66));
  if (!i->imagem) {
    GtkIconInfo* info = gtk_icon_theme_lookup_icon(gtk_icon_theme_get_for_screen(gtk_widget_get_screen(w)),
                                                   nomeDoIcone(i->papel), px, GTK_ICON_LOOKUP_FORCE_SIZE);
    if (info) {
      i->imagem = gtk_icon_info_load_symbolic(info, &frente, nullptr, nullptr, nullptr, nullptr, nullptr);
      g_object_unref(info);
    }
  }
  if (i->imagem) {
    gdk_cairo_set_source_pixbuf(cr, i->imagem, (lado - gdk_pixbuf_get_width(i->imagem)) / 2.0,
                                (lado - gdk_pixbuf_get_height(i->imagem)) / 2.0);
    cairo_paint(cr);
  }
  return FALSE;
}

gboolean girar(GtkWidget* w, GdkFrameClock* relogio, gpointer d) {
  auto* i = static_cast<Icone*>(d);
  i->angulo = std::fmod(gdk_frame_clock_get_frame_time(relogio) / 1e6 * 2 * M_PI, 2 * M_PI);
  gtk_widget_queue_draw(w);
  return G_SOURCE_CONTINUE;
}

} // namespace

const char* nomeDoIcone(const std::string& papel) {
  static const std::pair<std::string_view, const char*> kNomes[] = {
      {"hub", "network-workgroup-symbolic"},
      {"description", "text-x-generic-symbolic"},
      {"edit-note", "document-edit-symbolic"},
      {"table-chart", "x-office-spreadsheet-symbolic"},
      {"article", "x-office-document-symbolic"},
      {"slideshow", "x-office-presentation-symbolic"},
      {"folder", "folder-symbolic"},
      {"open-folder", "folder-open-symbolic"},
      {"folder-copy", "folder-documents-symbolic"},
      {"delete", "user-trash-symbolic"},
      {"fact-check", "checkbox-checked-symbolic"},
      {"checklist", "view-list-bullet-symbolic"},
      {"open-in-new", "window-new-symbolic"},
      {"open-in-browser", "web-browser-symbolic"},
      {"preview", "view-reveal-symbolic"},
      {"terminal", "utilities-terminal-symbolic"},
      {"image", "image-x-generic-symbolic"},
      {"travel-explore", "system-search-symbolic"},
      {"auto-awesome", "starred-symbolic"},
      {"lightbulb", "dialog-information-symbolic"},
      {"error-outline", "dialog-error-symbolic"},
      {"task-done", "emblem-ok-symbolic"},
      {"check-circle", "emblem-ok-symbolic"},
      {"pause-circle", "media-playback-pause-symbolic"},
      {"play", "media-playback-start-symbolic"},
      {"redo", "edit-redo-symbolic"},
      {"undo", "edit-undo-symbolic"},
      {"block", "action-unavailable-symbolic"},
      {"shield", "security-high-symbolic"},
      {"alternate-route", "emblem-synchronizing-symbolic"},
      {"bookmark", "bookmark-new-symbolic"},
      {"restore-page", "document-revert-symbolic"},
      {"cancel", "process-stop-symbolic"},
      // The theme's question mark is a diamond that reads as a missing glyph.
      {"help", "help-browser-symbolic"},
      {"pending", "content-loading-symbolic"},
      {"close", "window-close-symbolic"},
      {"radio", "radio-symbolic"},
      {"radio-checked", "radio-checked-symbolic"},
  };
  for (const auto& [p, nome] : kNomes)
    if (papel == p) return nome;
  return "starred-symbolic";
}

GtkWidget* IconeDeAtividade(const EntradasDoIcone& e) {
  instalarEstiloDosCartoes();
  auto* i = new Icone;
  const auto estilo = e.pensamento ? cartoes::EstiloDeAtividade{"lightbulb", 0xFF7A68A6}
                                   : cartoes::estiloDaFerramenta(e.ferramenta);
  const bool escuro = gtk::temaEscuro();
  i->cor = cartoes::corDaAtividade(e.cor.value_or(estilo.cor), {.falhou = e.falhou, .escuro = escuro},
                                   corDeErro(escuro));
  i->tamanho = std::max(e.tamanho, 4);
  i->girando = e.emCurso && !e.falhou;
  i->papel = e.falhou ? "error-outline" : e.icone.value_or(estilo.icone);

  GtkWidget* w = gtk_drawing_area_new();
  gtk_widget_set_size_request(w, i->tamanho, i->tamanho);
  gtk_widget_set_halign(w, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(w, GTK_ALIGN_CENTER);
  gtk_widget_set_name(w, i->girando ? "icone-em-curso" : "icone-de-atividade");
  g_object_set_data_full(G_OBJECT(w), "icone-de-atividade", i, [](gpointer d) { delete static_cast<Icone*>(d); });
  g_object_set_data(G_OBJECT(w), "icone", const_cast<char*>(i->girando ? "" : i->papel.c_str()));
  g_object_set_data(G_OBJECT(w), "cor", GUINT_TO_POINTER(i->cor));
  if (!e.ferramenta.empty()) g_object_set_data_full(G_OBJECT(w), "ferramenta", g_strdup(e.ferramenta.c_str()), g_free);
  g_signal_connect(w, "draw", G_CALLBACK(desenharIconeDeAtividade), i);
  if (i->girando) i->tique = gtk_widget_add_tick_callback(w, girar, i, nullptr);
  return w;
}

} // namespace zerezi
