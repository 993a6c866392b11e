#include "ui/conversa_entre_pessoas/texto_da_conversa.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <map>
#include <memory>

#include "data/registros/web_source.hpp"
#include "ui/mensagem/corpo/link_da_conversa.hpp"
#include "ui/mensagem/corpo/pedaco_markdown.hpp"
#include "ui/mensagem/corpo/texto_com_links_selecionavel.hpp"

namespace zerezi {

namespace texto_da_conversa_detalhe {

// A wrapping text view asks for little width; a bubble should be as wide as
// its longest line, up to the bubble's limit. This bin reports that width
// as its natural one and leaves the rest to the text.
struct ZereziTextoNatural {
  GtkBin pai;
};
struct ZereziTextoNaturalClass {
  GtkBinClass pai;
};

G_DEFINE_TYPE(ZereziTextoNatural, zerezi_texto_natural, GTK_TYPE_BIN)

int larguraDoTexto(GtkWidget* vista) {
  GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(vista));
  GtkTextIter i, f;
  gtk_text_buffer_get_bounds(b, &i, &f);
  gchar* s = gtk_text_buffer_get_text(b, &i, &f, FALSE);
  PangoLayout* l = gtk_widget_create_pango_layout(vista, s);
  g_free(s);
  int w = 0, h = 0;
  pango_layout_get_pixel_size(l, &w, &h);
  g_object_unref(l);
  return w + gtk_text_view_get_left_margin(GTK_TEXT_VIEW(vista)) + gtk_text_view_get_right_margin(GTK_TEXT_VIEW(vista)) + 4;
}

void larguraPreferida(GtkWidget* w, gint* minima, gint* natural) {
  *minima = *natural = 0;
  GtkWidget* filho = gtk_bin_get_child(GTK_BIN(w));
  if (!filho) return;
  gtk_widget_get_preferred_width(filho, minima, natural);
  *natural = std::max({*minima, *natural, larguraDoTexto(filho)});
}

void alturaParaLargura(GtkWidget* w, gint largura, gint* minima, gint* natural) {
  *minima = *natural = 0;
  if (GtkWidget* filho = gtk_bin_get_child(GTK_BIN(w)))
    gtk_widget_get_preferred_height_for_width(filho, largura, minima, natural);
}

void alturaPreferida(GtkWidget* w, gint* minima, gint* natural) {
  gint m = 0, n = 0;
  larguraPreferida(w, &m, &n);
  alturaParaLargura(w, n, minima, natural);
}

void alocar(GtkWidget* w, GtkAllocation* a) {
  gtk_widget_set_allocation(w, a);
  if (GtkWidget* filho = gtk_bin_get_child(GTK_BIN(w))) gtk_widget_size_allocate(filho, a);
}

void zerezi_texto_natural_class_init(ZereziTextoNaturalClass* k) {
  auto* w = GTK_WIDGET_CLASS(k);
  w->get_preferred_width = larguraPreferida;
  w->get_preferred_height = alturaPreferida;
  w->get_preferred_height_for_width = alturaParaLargura;
  w->get_request_mode = [](GtkWidget*) { return GTK_SIZE_REQUEST_HEIGHT_FOR_WIDTH; };
  w->size_allocate = alocar;
}

void zerezi_texto_natural_init(ZereziTextoNatural* t) { gtk_widget_set_has_window(GTK_WIDGET(t), FALSE); }

} // namespace texto_da_conversa_detalhe

GtkWidget* TextoDaConversa(const std::string& texto) {
  using namespace texto_da_conversa_detalhe;
  GtkWidget* v = TextoComLinksSelecionavel(
      texto, [](GtkWidget* origem, const std::string& uri) { mostrarAcoesDoLink(origem, uri); });
  gtk_widget_set_name(v, "conversa-texto");
  // The bubble's colour shows through.
  GtkCssProvider* p = gtk_css_provider_new();
  gtk_css_provider_load_from_data(p, "textview, textview text { background-color: transparent; }", -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(v), GTK_STYLE_PROVIDER(p),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(p);
  GtkWidget* caixa = GTK_WIDGET(g_object_new(zerezi_texto_natural_get_type(), nullptr));
  gtk_container_add(GTK_CONTAINER(caixa), v);
  return caixa;
}

GtkWidget* TextoDaIa(const std::string& texto) {
  // Without a conversation the piece looks up no project file: a safe web
  // link opens the link actions with its text, any other goes nowhere.
  auto contexto = std::make_shared<ContextoDoMarkdown>();
  contexto->identidade = "conversa-ia";
  contexto->compacto = true;
  auto* pedaco = new VistaDoPedaco(contexto, "0");
  std::map<std::string, int> contagens;
  pedaco->mostrar(texto, false, contagens);
  GtkWidget* w = pedaco->widget();
  gtk_widget_set_name(w, "conversa-texto-da-ia");
  g_object_set_data_full(G_OBJECT(w), "zerezi-texto-da-ia", pedaco,
                         [](gpointer d) { delete static_cast<VistaDoPedaco*>(d); });
  return w;
}

} // namespace zerezi
