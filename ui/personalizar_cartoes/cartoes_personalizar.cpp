#include "ui/personalizar_cartoes/cartoes_personalizar.hpp"

#include <atk/atk.h>
#include <glib.h>
#include <gtk/gtk.h>

#include <string>

#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace {

constexpr std::uint32_t kPaleta[8] = {0x2563EB, 0x7C3AED, 0x0D9488, 0xD97706, 0xDB2777, 0x16A34A, 0x4F46E5, 0xDC2626};
constexpr int kLarguraDeDuasColunas = 640;

// One class per palette colour, installed once: a card of each colour shares it.
void instalarEstilos() {
  static bool instalado = false;
  if (instalado) return;
  std::string css =
      ".cartao-personalizar { min-height: 64px; }"
      ".cartao-personalizar-tile { min-width: 38px; min-height: 38px; border-radius: 10.64px;"
      " border-width: 1px; border-style: solid; }"
      ".cartao-personalizar-titulo { font-weight: 700; font-size: 13.5px; }"
      ".cartao-personalizar-texto { font-size: 11.5px; opacity: 0.7; }"
      ".cartao-personalizar-apagado, .cartao-personalizar-apagado .cartao-personalizar-titulo"
      " { color: @insensitive_fg_color; }"
      ".cartao-personalizar-tile.cartao-personalizar-apagado { background-color: alpha(@insensitive_fg_color, 0.12);"
      " border-color: alpha(@insensitive_fg_color, 0.18); }"
      ".secao-personalizar { font-size: 15px; }"
      ".secao-personalizar-compacta { font-size: 12.5px; border-radius: 999px; padding: 2px 10px;"
      " background-color: alpha(@theme_fg_color, 0.07); }";
  for (int i = 0; i < 8; ++i) {
    const std::uint32_t c = kPaleta[i];
    const int r = (c >> 16) & 0xff, g = (c >> 8) & 0xff, b = c & 0xff;
    char linha[320];
    g_snprintf(linha, sizeof linha,
               ".cartao-personalizar-tile.cor-%d { color: #%06X; background-color: rgba(%d,%d,%d,0.12);"
               " border-color: rgba(%d,%d,%d,0.18); }",
               i, c, r, g, b, r, g, b);
    css += linha;
  }
  instalado = gtk::instalarCss(css.c_str());
}

int indiceDaCor(const std::string& semente) {
  const std::uint32_t cor = corDoIconePersonalizar(semente);
  for (int i = 0; i < 8; ++i)
    if (kPaleta[i] == cor) return i;
  return 0;
}

GtkWidget* rotuloDeUmaLinha(const std::string& texto, const char* classe) {
  GtkWidget* r = gtk_label_new(texto.c_str());
  gtk_label_set_xalign(GTK_LABEL(r), 0);
  gtk_label_set_ellipsize(GTK_LABEL(r), PANGO_ELLIPSIZE_END);
  gtk_label_set_single_line_mode(GTK_LABEL(r), TRUE);
  gtk_style_context_add_class(gtk_widget_get_style_context(r), classe);
  return r;
}

// The grid's cards in their order, its column count and whether a new
// placing is due; kept on the grid itself.
struct EstadoDaGrade {
  std::vector<GtkWidget*> cartoes;
  int colunas = 1;
  bool agendada = false;
};

EstadoDaGrade& estadoDaGrade(GtkWidget* g) {
  return *static_cast<EstadoDaGrade*>(g_object_get_data(G_OBJECT(g), "zerezi-grade"));
}

// The shown cards take the cells in order; the hidden ones wait in the
// first cell, where they take no room and add no lines to measure.
void posicionar(GtkWidget* g) {
  EstadoDaGrade& e = estadoDaGrade(g);
  int k = 0;
  for (GtkWidget* c : e.cartoes) {
    const bool visivel = gtk_widget_get_visible(c);
    const int esquerda = visivel ? k % e.colunas : 0, topo = visivel ? k / e.colunas : 0;
    int l = 0, t = 0;
    gtk_container_child_get(GTK_CONTAINER(g), c, "left-attach", &l, "top-attach", &t, nullptr);
    if (l != esquerda || t != topo)
      gtk_container_child_set(GTK_CONTAINER(g), c, "left-attach", esquerda, "top-attach", topo, nullptr);
    k += visivel;
  }
}

gboolean posicionarAgendado(gpointer d) {
  if (auto* g = static_cast<GtkWidget*>(g_weak_ref_get(static_cast<GWeakRef*>(d)))) {
    estadoDaGrade(g).agendada = false;
    posicionar(g);
    g_object_unref(g);
  }
  return G_SOURCE_REMOVE;
}

// Before the next layout, once for every change of the same turn.
void agendarPosicoes(GtkWidget* g) {
  EstadoDaGrade& e = estadoDaGrade(g);
  if (e.agendada) return;
  e.agendada = true;
  auto* fraca = g_new0(GWeakRef, 1);
  g_weak_ref_init(fraca, g);
  g_idle_add_full(G_PRIORITY_HIGH_IDLE, posicionarAgendado, fraca, +[](gpointer d) {
    g_weak_ref_clear(static_cast<GWeakRef*>(d));
    g_free(d);
  });
}

} // namespace

std::uint32_t corDoIconePersonalizar(const std::string& semente) {
  std::uint32_t h = 0;
  glong n = 0;
  gunichar2* unidades = g_utf8_to_utf16(semente.c_str(), static_cast<glong>(semente.size()), nullptr, &n, nullptr);
  for (glong i = 0; unidades && i < n; ++i) h = static_cast<std::uint32_t>((std::uint64_t{h} * 31 + unidades[i]) & 0x7fffffffu);
  g_free(unidades);
  return kPaleta[h % 8];
}

GtkWidget* criarCartaoPersonalizar(CartaoPersonalizar c) {
  instalarEstilos();
  GtkWidget* cartao = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_style_context_add_class(gtk_widget_get_style_context(cartao), "cartao-personalizar");

  GtkWidget* botao = gtk_button_new();
  gtk_button_set_relief(GTK_BUTTON(botao), GTK_RELIEF_NONE);
  gtk_widget_set_name(botao, c.nomeDoWidget.empty() ? "cartao-personalizar" : c.nomeDoWidget.c_str());
  gtk_widget_set_hexpand(botao, TRUE);
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_container_add(GTK_CONTAINER(botao), linha);

  GtkWidget* tile = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  GtkStyleContext* st = gtk_widget_get_style_context(tile);
  gtk_style_context_add_class(st, "cartao-personalizar-tile");
  gtk_style_context_add_class(st, c.apagado ? "cartao-personalizar-apagado"
                                            : ("cor-" + std::to_string(indiceDaCor(c.id))).c_str());
  gtk_widget_set_valign(tile, GTK_ALIGN_CENTER);
  GtkWidget* icone = gtk_image_new_from_icon_name(c.icone.c_str(), GTK_ICON_SIZE_BUTTON);
  gtk_image_set_pixel_size(GTK_IMAGE(icone), 20);
  gtk_widget_set_valign(icone, GTK_ALIGN_CENTER);
  gtk_widget_set_vexpand(icone, TRUE);
  gtk_box_pack_start(GTK_BOX(tile), icone, TRUE, TRUE, 0);
  // The card's button carries the words; the tile is decoration.
  atk_object_set_role(gtk_widget_get_accessible(tile), ATK_ROLE_FILLER);
  gtk_box_pack_start(GTK_BOX(linha), tile, FALSE, FALSE, 0);

  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_widget_set_valign(textos, GTK_ALIGN_CENTER);
  GtkWidget* titulo = rotuloDeUmaLinha(c.titulo, "cartao-personalizar-titulo");
  gtk_widget_set_name(titulo, "cartao-personalizar-titulo");
  if (c.apagado) gtk_style_context_add_class(gtk_widget_get_style_context(titulo), "cartao-personalizar-apagado");
  gtk_box_pack_start(GTK_BOX(textos), titulo, FALSE, FALSE, 0);
  if (!c.texto.empty()) {
    GtkWidget* texto = rotuloDeUmaLinha(c.texto, "cartao-personalizar-texto");
    gtk_widget_set_name(texto, "cartao-personalizar-texto");
    gtk_box_pack_start(GTK_BOX(textos), texto, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);

  AtkObject* a = gtk_widget_get_accessible(botao);
  atk_object_set_name(a, (c.estado.empty() ? c.titulo : c.titulo + ", " + c.estado).c_str());
  atk_object_set_description(a, c.texto.c_str());
  if (c.aoTocar) gtk::aoClicar(botao, std::move(c.aoTocar));
  gtk_box_pack_start(GTK_BOX(cartao), botao, TRUE, TRUE, 0);
  if (c.acao) {
    gtk_widget_set_valign(c.acao, GTK_ALIGN_CENTER);
    gtk_box_pack_end(GTK_BOX(cartao), c.acao, FALSE, FALSE, 0);
  }
  return cartao;
}

GtkWidget* GradePersonalizar(std::vector<GtkWidget*> cartoes) {
  // A grid placed by hand rather than a flow box: laying out a flow box of
  // many cards costs several measurements of each, too slow while typing.
  GtkWidget* grade = gtk_grid_new();
  gtk_widget_set_name(grade, "grade-personalizar");
  gtk_grid_set_column_homogeneous(GTK_GRID(grade), TRUE);
  gtk_grid_set_column_spacing(GTK_GRID(grade), 18);
  gtk_widget_set_valign(grade, GTK_ALIGN_START);
  auto* estado = new EstadoDaGrade{cartoes};
  g_object_set_data_full(G_OBJECT(grade), "zerezi-grade", estado,
                         [](gpointer d) { delete static_cast<EstadoDaGrade*>(d); });
  for (std::size_t i = 0; i < cartoes.size(); ++i) {
    gtk_widget_set_hexpand(cartoes[i], TRUE);
    gtk_widget_set_valign(cartoes[i], GTK_ALIGN_START);
    gtk_grid_attach(GTK_GRID(grade), cartoes[i], 0, static_cast<int>(i), 1, 1);
    g_signal_connect_swapped(cartoes[i], "notify::visible", G_CALLBACK(agendarPosicoes), grade);
  }
  // The width decides the columns.
  g_signal_connect(grade, "size-allocate", G_CALLBACK(+[](GtkWidget* g, GdkRectangle* r, gpointer) {
                     EstadoDaGrade& e = estadoDaGrade(g);
                     const int colunas = r->width >= kLarguraDeDuasColunas ? 2 : 1;
                     if (e.colunas == colunas) return;
                     e.colunas = colunas;
                     agendarPosicoes(g);
                   }),
                   nullptr);
  return grade;
}

GtkWidget* TituloSecaoPersonalizar(const std::string& titulo, int contagem, bool compacto) {
  instalarEstilos();
  gchar* marcado = g_markup_printf_escaped("%s · <b>%d</b>", titulo.c_str(), contagem);
  GtkWidget* rotulo = gtk_label_new(nullptr);
  gtk_label_set_markup(GTK_LABEL(rotulo), marcado);
  g_free(marcado);
  gtk_widget_set_name(rotulo, "titulo-secao-personalizar");
  gtk_label_set_xalign(GTK_LABEL(rotulo), 0);
  atk_object_set_role(gtk_widget_get_accessible(rotulo), ATK_ROLE_HEADING);
  if (compacto) {
    gtk_style_context_add_class(gtk_widget_get_style_context(rotulo), "secao-personalizar-compacta");
    gtk_widget_set_halign(rotulo, GTK_ALIGN_START);
    return rotulo;
  }
  gtk_style_context_add_class(gtk_widget_get_style_context(rotulo), "secao-personalizar");
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_box_pack_start(GTK_BOX(caixa), rotulo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 0);
  return caixa;
}

} // namespace zerezi
