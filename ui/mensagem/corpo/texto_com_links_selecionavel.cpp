#include "ui/mensagem/corpo/texto_com_links_selecionavel.hpp"

#include <gtk/gtk.h>

#include <vector>

#include "base/texto.hpp"
#include "core/markdown/links_da_conversa.hpp"
#include "core/markdown/links_no_texto.hpp"
#include "ui/mensagem/corpo/link_da_conversa.hpp"
#include "ui/mensagem/estilo_da_mensagem.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {
namespace {

struct TextoComLinks {
  std::string texto;
  AoAbrirLink aoAbrir;
  GtkWidget* vista = nullptr;
  GtkTextBuffer* buffer = nullptr;
  struct Link {
    int inicio, fim;
    std::string uri;
  };
  std::vector<Link> links;
  int sob = -1;
  bool sobreLink = false;
};

TextoComLinks* textoComLinksDe(GtkWidget* w) {
  return static_cast<TextoComLinks*>(g_object_get_data(G_OBJECT(w), "texto-com-links"));
}

GtkTextTag* etiqueta(GtkTextBuffer* b, const char* nome) {
  return gtk_text_tag_table_lookup(gtk_text_buffer_get_tag_table(b), nome);
}

void preparar(TextoComLinks& t) {
  esconderPreviaDoLink(t.vista);
  t.links.clear();
  t.sob = -1;
  gtk_text_buffer_set_text(t.buffer, "", 0);
  for (const auto& parte : partesComLinks(base::utf8Leniente(t.texto))) {
    GtkTextIter fim;
    gtk_text_buffer_get_end_iter(t.buffer, &fim);
    const int inicio = gtk_text_iter_get_offset(&fim);
    // Only an address with a host and no user information is a link.
    const auto uri = parte.url ? uriWebSeguraDaConversa(*parte.url) : std::nullopt;
    const char* tag = uri ? "link" : parte.texto.starts_with("@") ? "mencao" : nullptr;
    if (tag)
      gtk_text_buffer_insert_with_tags(t.buffer, &fim, parte.texto.c_str(), int(parte.texto.size()),
                                       etiqueta(t.buffer, tag), nullptr);
    else
      gtk_text_buffer_insert(t.buffer, &fim, parte.texto.c_str(), int(parte.texto.size()));
    gtk_text_buffer_get_end_iter(t.buffer, &fim);
    if (uri) t.links.push_back({inicio, gtk_text_iter_get_offset(&fim), *uri});
  }
}

const TextoComLinks::Link* linkEm(TextoComLinks& t, double ex, double ey) {
  int x = 0, y = 0;
  gtk_text_view_window_to_buffer_coords(GTK_TEXT_VIEW(t.vista), GTK_TEXT_WINDOW_WIDGET, int(ex), int(ey), &x, &y);
  GtkTextIter it;
  if (!gtk_text_view_get_iter_at_location(GTK_TEXT_VIEW(t.vista), &it, x, y)) return nullptr;
  const int o = gtk_text_iter_get_offset(&it);
  for (const auto& l : t.links)
    if (o >= l.inicio && o < l.fim) return &l;
  return nullptr;
}

gboolean aoSoltar(GtkWidget* w, GdkEventButton* ev, gpointer) {
  TextoComLinks* t = textoComLinksDe(w);
  if (!t || ev->button != 1 || gtk_text_buffer_get_has_selection(t->buffer)) return FALSE;
  const auto* l = linkEm(*t, ev->x, ev->y);
  if (!l) return FALSE;
  esconderPreviaDoLink(w);
  if (t->aoAbrir) t->aoAbrir(w, l->uri);
  return TRUE;
}

gboolean aoMover(GtkWidget* w, GdkEventMotion* ev, gpointer) {
  TextoComLinks* t = textoComLinksDe(w);
  if (!t) return FALSE;
  const auto* l = linkEm(*t, ev->x, ev->y);
  if ((l ? l->inicio : -1) != t->sob) {
    t->sob = l ? l->inicio : -1;
    if (l) agendarPreviaDoLink(w, int(ev->x), int(ev->y), 1, 1, l->uri, "");
    else esconderPreviaDoLink(w);
  }
  if ((l != nullptr) != t->sobreLink) {
    t->sobreLink = l != nullptr;
    GdkWindow* janela = gtk_text_view_get_window(GTK_TEXT_VIEW(w), GTK_TEXT_WINDOW_TEXT);
    GdkCursor* c = gdk_cursor_new_from_name(gtk_widget_get_display(w), t->sobreLink ? "pointer" : "text");
    if (janela) gdk_window_set_cursor(janela, c);
    if (c) g_object_unref(c);
  }
  return FALSE;
}

} // namespace

GtkWidget* TextoComLinksSelecionavel(const std::string& texto, AoAbrirLink aoAbrir) {
  auto* t = new TextoComLinks;
  t->texto = texto;
  t->aoAbrir = std::move(aoAbrir);
  t->buffer = gtk_text_buffer_new(etiquetasDaResposta(false));
  if (!etiqueta(t->buffer, "mencao")) {
    GtkTextTag* m = gtk_text_tag_new("mencao");
    g_object_set(m, "weight", 600, "foreground", "#3b82f6", nullptr);
    gtk_text_tag_table_add(gtk_text_buffer_get_tag_table(t->buffer), m);
    g_object_unref(m);
  }
  t->vista = gtk_text_view_new_with_buffer(t->buffer);
  g_object_unref(t->buffer);
  gtk_widget_set_name(t->vista, "texto-com-links");
  GtkTextView* v = GTK_TEXT_VIEW(t->vista);
  gtk_text_view_set_editable(v, FALSE);
  gtk_text_view_set_cursor_visible(v, FALSE);
  gtk_text_view_set_wrap_mode(v, GTK_WRAP_WORD_CHAR);
  gtk::alturaDoTextoEmDia(t->vista);
  g_object_set_data_full(G_OBJECT(t->vista), "texto-com-links", t, [](gpointer d) { delete static_cast<TextoComLinks*>(d); });
  g_signal_connect(t->vista, "button-release-event", G_CALLBACK(aoSoltar), nullptr);
  g_signal_connect(t->vista, "motion-notify-event", G_CALLBACK(aoMover), nullptr);
  g_signal_connect(t->vista, "leave-notify-event", G_CALLBACK(+[](GtkWidget* w, GdkEventCrossing*, gpointer) -> gboolean {
                     if (TextoComLinks* t = textoComLinksDe(w)) t->sob = -1;
                     esconderPreviaDoLink(w);
                     return FALSE;
                   }),
                   nullptr);
  preparar(*t);
  gtk_widget_show(t->vista);
  return t->vista;
}

void definirTextoComLinks(GtkWidget* vista, const std::string& texto) {
  TextoComLinks* t = textoComLinksDe(vista);
  if (!t || t->texto == texto) return;
  t->texto = texto;
  preparar(*t);
}

} // namespace zerezi
