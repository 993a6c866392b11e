#include "terminal_vte/entrada_terminal_vte.h"

#include <gtk/gtk.h>
#include <vte/vte.h>

#include <cmath>
#include <string>

namespace {

constexpr const char* kChave = "zerezi-terminal-vte";

struct Ligacao {
  ZereziVteDigitou digitou = nullptr;
  ZereziVteRedimensionou redimensionou = nullptr;
  ZereziVteMudou mudou = nullptr;
  void* dados = nullptr;
  long colunas = 0, linhas = 0;
};

Ligacao* ligacaoDe(GtkWidget* w) { return static_cast<Ligacao*>(g_object_get_data(G_OBJECT(w), kChave)); }

VteTerminal* vte(GtkWidget* w) { return VTE_TERMINAL(w); }

GdkRGBA rgba(unsigned int argb) {
  return GdkRGBA{((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                 ((argb >> 24) & 0xFF) / 255.0};
}

void aoDigitar(VteTerminal*, gchar* texto, guint tamanho, gpointer d) {
  auto* l = static_cast<Ligacao*>(d);
  if (l->digitou) l->digitou(l->dados, texto, tamanho);
}

// VTE sets its grid from the allocation; with no pseudo-terminal of its own
// it tells nobody, so the new size goes to the shell from here.
void aoAlocar(GtkWidget* w, GdkRectangle*, gpointer d) {
  auto* l = static_cast<Ligacao*>(d);
  const long c = vte_terminal_get_column_count(vte(w)), r = vte_terminal_get_row_count(vte(w));
  if (c == l->colunas && r == l->linhas) return;
  l->colunas = c;
  l->linhas = r;
  if (l->redimensionou) l->redimensionou(l->dados, static_cast<int>(c), static_cast<int>(r));
}

void aoMudar(VteTerminal*, gpointer d) {
  auto* l = static_cast<Ligacao*>(d);
  if (l->mudou) l->mudou(l->dados);
}

GtkWidget* criar(long rolagem, int margem, ZereziVteDigitou digitou, ZereziVteRedimensionou redimensionou,
                 ZereziVteMudou mudou, void* dados) {
  GtkWidget* w = vte_terminal_new();
  VteTerminal* t = vte(w);
  vte_terminal_set_size(t, 80, 24);
  vte_terminal_set_scrollback_lines(t, rolagem);
  vte_terminal_set_cursor_shape(t, VTE_CURSOR_SHAPE_BLOCK);
  vte_terminal_set_cursor_blink_mode(t, VTE_CURSOR_BLINK_OFF);
  vte_terminal_set_mouse_autohide(t, TRUE);
  vte_terminal_set_cell_height_scale(t, 1.2);
  vte_terminal_set_scroll_on_output(t, TRUE);
  PangoFontDescription* fonte = pango_font_description_from_string("monospace 13");
  vte_terminal_set_font(t, fonte);
  pango_font_description_free(fonte);

  GtkCssProvider* css = gtk_css_provider_new();
  const std::string regra = "vte-terminal { padding: " + std::to_string(margem) + "px; }";
  gtk_css_provider_load_from_data(css, regra.c_str(), -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(w), GTK_STYLE_PROVIDER(css),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);

  auto* l = new Ligacao{digitou, redimensionou, mudou, dados, 80, 24};
  g_object_set_data_full(G_OBJECT(w), kChave, l, [](gpointer p) { delete static_cast<Ligacao*>(p); });
  g_signal_connect(w, "commit", G_CALLBACK(aoDigitar), l);
  g_signal_connect_after(w, "size-allocate", G_CALLBACK(aoAlocar), l);
  g_signal_connect(w, "contents-changed", G_CALLBACK(aoMudar), l);
  return w;
}

void escrever(GtkWidget* w, const char* texto, size_t tamanho) {
  vte_terminal_feed(vte(w), texto, static_cast<gssize>(tamanho));
}

void limpar(GtkWidget* w) {
  vte_terminal_reset(vte(w), TRUE, TRUE);
  // The reset keeps the screen's text; this empties it and homes the cursor.
  vte_terminal_feed(vte(w), "\x1b[2J\x1b[H", -1);
}

int colunas(GtkWidget* w) { return static_cast<int>(vte_terminal_get_column_count(vte(w))); }
int linhas(GtkWidget* w) { return static_cast<int>(vte_terminal_get_row_count(vte(w))); }

long primeiraLinha(GtkWidget* w) {
  GtkAdjustment* a = gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(w));
  return a ? static_cast<long>(gtk_adjustment_get_lower(a)) : 0;
}

long linhaDoCursor(GtkWidget* w) {
  glong coluna = 0, linha = 0;
  vte_terminal_get_cursor_position(vte(w), &coluna, &linha);
  return linha;
}

char* texto(GtkWidget* w, long de, long ate) {
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  return vte_terminal_get_text_range(vte(w), de, 0, ate, vte_terminal_get_column_count(vte(w)) - 1, nullptr,
                                     nullptr, nullptr);
  G_GNUC_END_IGNORE_DEPRECATIONS
}

int celula(GtkWidget* w, double x, double y, long* linha, long* coluna) {
  GtkStyleContext* ctx = gtk_widget_get_style_context(w);
  GtkBorder p{};
  gtk_style_context_get_padding(ctx, gtk_style_context_get_state(ctx), &p);
  const double largura = static_cast<double>(vte_terminal_get_char_width(vte(w)));
  const double altura = static_cast<double>(vte_terminal_get_char_height(vte(w)));
  if (largura <= 0 || altura <= 0) return 0;
  const double cx = (x - p.left) / largura, cy = (y - p.top) / altura;
  if (cx < 0 || cy < 0 || cx >= static_cast<double>(vte_terminal_get_column_count(vte(w))) ||
      cy >= static_cast<double>(vte_terminal_get_row_count(vte(w))))
    return 0;
  GtkAdjustment* a = gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(w));
  const double topo = a ? gtk_adjustment_get_value(a) : 0;
  *linha = static_cast<long>(std::floor(topo + cy));
  *coluna = static_cast<long>(std::floor(cx));
  return 1;
}

void definirCores(GtkWidget* w, const ZereziVteCores* c) {
  GdkRGBA paleta[16];
  for (int i = 0; i < 16; ++i) paleta[i] = rgba(c->paleta[i]);
  const GdkRGBA frente = rgba(c->frente), fundo = rgba(c->fundo), cursor = rgba(c->cursor), selecao = rgba(c->selecao);
  vte_terminal_set_colors(vte(w), &frente, &fundo, paleta, 16);
  vte_terminal_set_color_cursor(vte(w), &cursor);
  vte_terminal_set_color_highlight(vte(w), &selecao);
}

void soltar(GtkWidget* w) {
  if (Ligacao* l = ligacaoDe(w)) {
    l->digitou = nullptr;
    l->redimensionou = nullptr;
    l->mudou = nullptr;
    l->dados = nullptr;
  }
}

const ZereziTerminalVte kTabela = {criar,         escrever, limpar, colunas, linhas,      primeiraLinha,
                                   linhaDoCursor, texto,    celula, definirCores, soltar};

} // namespace

extern "C" __attribute__((visibility("default"))) const ZereziTerminalVte* zerezi_terminal_vte_entrada(int versao) {
  return versao == ZEREZI_TERMINAL_VTE_VERSAO ? &kTabela : nullptr;
}
