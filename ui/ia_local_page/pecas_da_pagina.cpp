// The three small views every tab of the local-AI page builds its sections from.
#include <gtk/gtk.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ui/ia_local_page/estado_da_pagina.hpp"
#include "ui/pecas/superficies.hpp"

namespace zerezi {

namespace pecas_da_pagina_ia_local {

// Fixed styles are parsed once and shared: a repaint every 250 ms builds
// these views again, and a sheet per widget would be parsed every time.
void estiloFixo(GtkWidget* w, const std::string& css) {
  static std::map<std::string, GtkCssProvider*> folhas;
  GtkCssProvider*& p = folhas[css];
  if (!p) {
    p = gtk_css_provider_new();
    gtk_css_provider_load_from_data(p, css.c_str(), -1, nullptr);
  }
  gtk_style_context_add_provider(gtk_widget_get_style_context(w), GTK_STYLE_PROVIDER(p),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

GtkWidget* rotuloSimples(const std::string& texto, const char* css) {
  GtkWidget* r = gtk_label_new(texto.c_str());
  gtk_label_set_xalign(GTK_LABEL(r), 0);
  gtk_label_set_line_wrap(GTK_LABEL(r), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(r), PANGO_WRAP_WORD_CHAR);
  estiloFixo(r, css);
  return r;
}

constexpr int kEspacoDaGrade = 12;

int colunasPara(int largura) { return largura >= 1080 ? 3 : largura >= 720 ? 2 : 1; }

// A new grid starts with the columns the last one settled on, so a repaint
// of a tab does not reflow from one column every time.
int ultimasColunas = 1;

struct Grade {
  GtkWidget* caixa = nullptr;
  std::vector<GtkWidget*> filhos; // held: they move between rows
  int colunas = 0;
  int alvo = 0;
  guint adiado = 0;

  ~Grade() {
    if (adiado) g_source_remove(adiado);
    for (GtkWidget* f : filhos) g_object_unref(f);
  }

  void dispor(int n) {
    colunas = n;
    GList* linhas = gtk_container_get_children(GTK_CONTAINER(caixa));
    for (GList* l = linhas; l; l = l->next) {
      GtkWidget* linha = GTK_WIDGET(l->data);
      GList* dentro = gtk_container_get_children(GTK_CONTAINER(linha));
      for (GList* d = dentro; d; d = d->next) gtk_container_remove(GTK_CONTAINER(linha), GTK_WIDGET(d->data));
      g_list_free(dentro);
      gtk_widget_destroy(linha);
    }
    g_list_free(linhas);
    for (std::size_t i = 0; i < filhos.size(); i += static_cast<std::size_t>(n)) {
      GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, kEspacoDaGrade);
      gtk_box_set_homogeneous(GTK_BOX(linha), TRUE);
      for (std::size_t j = i; j < i + static_cast<std::size_t>(n); ++j) {
        // Fillers keep the last row's cells as wide as the others.
        GtkWidget* f = j < filhos.size() ? filhos[j] : gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
        gtk_box_pack_start(GTK_BOX(linha), f, TRUE, TRUE, 0);
        gtk_widget_show(f);
      }
      gtk_box_pack_start(GTK_BOX(caixa), linha, FALSE, FALSE, 0);
      gtk_widget_show(linha);
    }
  }
};

} // namespace pecas_da_pagina_ia_local

GtkWidget* CartaoLocal(CamposDoCartaoLocal campos) {
  using namespace pecas_da_pagina_ia_local;
  GtkWidget* quadro = gtk_frame_new(nullptr);
  if (!campos.chave.empty()) gtk_widget_set_name(quadro, campos.chave.c_str());
  estiloFixo(quadro, "frame > border { border-radius: 16px; border: 1px solid alpha(@borders, 0.6); }");
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_set_border_width(GTK_CONTAINER(coluna), 16);
  gtk_container_add(GTK_CONTAINER(quadro), coluna);

  GtkWidget* topo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  GtkWidget* fundo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_set_size_request(fundo, 34, 34);
  gtk_widget_set_valign(fundo, GTK_ALIGN_CENTER);
  estiloFixo(fundo, "box { background-color: alpha(@theme_selected_bg_color, 0.12); border-radius: 9px; }");
  GtkWidget* icone = gtk_image_new_from_icon_name(campos.icone.c_str(), GTK_ICON_SIZE_LARGE_TOOLBAR);
  gtk_image_set_pixel_size(GTK_IMAGE(icone), 18);
  estiloFixo(icone, "image { color: @theme_selected_bg_color; }");
  gtk_box_set_center_widget(GTK_BOX(fundo), icone);
  gtk_box_pack_start(GTK_BOX(topo), fundo, FALSE, FALSE, 0);
  GtkWidget* titulo = rotuloSimples(campos.titulo, "label { font-weight: bold; font-size: 16px; }");
  gtk_widget_set_valign(titulo, GTK_ALIGN_CENTER);
  if (!campos.chave.empty()) gtk_widget_set_name(titulo, (campos.chave + "-titulo").c_str());
  gtk_box_pack_start(GTK_BOX(topo), titulo, TRUE, TRUE, 0);
  if (campos.acao) {
    gtk_widget_set_valign(campos.acao, GTK_ALIGN_CENTER);
    gtk_box_pack_end(GTK_BOX(topo), campos.acao, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(coluna), topo, FALSE, FALSE, 0);
  if (campos.subtitulo) {
    GtkWidget* sub = rotuloSimples(*campos.subtitulo, "label { font-size: 12.5px; color: alpha(@theme_fg_color, 0.65); }");
    gtk_widget_set_margin_top(sub, 6);
    gtk_box_pack_start(GTK_BOX(coluna), sub, FALSE, FALSE, 0);
  }
  if (!campos.filhos.empty()) {
    GtkWidget* corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
    gtk_widget_set_margin_top(corpo, 12);
    for (GtkWidget* f : campos.filhos)
      if (f) gtk_box_pack_start(GTK_BOX(corpo), f, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(coluna), corpo, FALSE, FALSE, 0);
  }
  gtk_widget_show_all(quadro);
  return quadro;
}

GtkWidget* PastilhaLocal(const std::string& icone, const std::string& texto) {
  using namespace pecas_da_pagina_ia_local;
  GtkWidget* w = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_set_halign(w, GTK_ALIGN_START);
  estiloFixo(w, "box { background-color: alpha(shade(@theme_bg_color, 0.92), 0.7); border-radius: 20px; "
               "padding: 4px 10px; }");
  if (!icone.empty()) {
    GtkWidget* img = gtk_image_new_from_icon_name(icone.c_str(), GTK_ICON_SIZE_MENU);
    gtk_image_set_pixel_size(GTK_IMAGE(img), 14);
    estiloFixo(img, "image { color: alpha(@theme_fg_color, 0.65); }");
    gtk_box_pack_start(GTK_BOX(w), img, FALSE, FALSE, 0);
  }
  GtkWidget* r = gtk_label_new(texto.c_str());
  estiloFixo(r, "label { font-size: 12.5px; }");
  gtk_box_pack_start(GTK_BOX(w), r, FALSE, FALSE, 0);
  gtk_widget_show_all(w);
  return w;
}

GtkWidget* GradeLocal(std::vector<GtkWidget*> filhos) {
  using namespace pecas_da_pagina_ia_local;
  auto* g = new Grade;
  g->caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, kEspacoDaGrade);
  for (GtkWidget* f : filhos)
    if (f) g->filhos.push_back(GTK_WIDGET(g_object_ref_sink(f)));
  g_object_set_data_full(G_OBJECT(g->caixa), "zerezi-grade-local", g, [](gpointer d) { delete static_cast<Grade*>(d); });
  g->dispor(ultimasColunas);
  // The columns follow the width given; the rows are remade outside the
  // allocation pass.
  g_signal_connect(g->caixa, "size-allocate", G_CALLBACK(+[](GtkWidget*, GdkRectangle* a, gpointer d) {
                     auto* g = static_cast<Grade*>(d);
                     const int n = colunasPara(a->width);
                     ultimasColunas = n;
                     g->alvo = n;
                     if (n == g->colunas || g->adiado) return;
                     g->adiado = g_idle_add(+[](gpointer d) -> gboolean {
                       auto* g = static_cast<Grade*>(d);
                       g->adiado = 0;
                       g->dispor(g->alvo);
                       return G_SOURCE_REMOVE;
                     }, g);
                   }),
                   g);
  g_signal_connect(g->caixa, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     auto* g = static_cast<Grade*>(d);
                     if (g->adiado) g_source_remove(g->adiado);
                     g->adiado = 0;
                   }),
                   g);
  gtk_widget_show(g->caixa);
  return g->caixa;
}

} // namespace zerezi
