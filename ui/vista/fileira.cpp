#include "ui/vista/fileira.hpp"

#include <gtk/gtk.h>

#include "novidades/tela.hpp"

namespace zerezi {

std::vector<CelulaDaFileira> celulasDaFileira(std::size_t filhos, int colunas) {
  if (colunas < 1) colunas = 1;
  std::vector<CelulaDaFileira> fora;
  fora.reserve(filhos);
  for (std::size_t i = 0; i < filhos; ++i)
    fora.push_back({static_cast<int>(i % static_cast<std::size_t>(colunas)),
                    static_cast<int>(i / static_cast<std::size_t>(colunas))});
  return fora;
}

namespace {

GtkWidget* janelaDe(GtkWidget* w) {
  GtkWidget* topo = gtk_widget_get_toplevel(w);
  if (!topo || !GTK_IS_WINDOW(topo) || !gtk_widget_is_toplevel(topo)) return nullptr;
  // A panel over the window is as wide as it likes; the layout is the window's.
  for (int passos = 0; passos < 8; ++passos) {
    GtkWindow* dono = gtk_window_get_transient_for(GTK_WINDOW(topo));
    if (!dono) break;
    topo = GTK_WIDGET(dono);
  }
  return topo;
}

struct EstadoDaFileira {
  GtkWidget* grade = nullptr;
  std::vector<GtkWidget*> filhos; // held: they move between cells
  int colunas = 0;
  GtkWidget* janela = nullptr; // watched; a weak pointer
  gulong aoMedirJanela = 0;
  guint adiada = 0;

  ~EstadoDaFileira() {
    if (adiada) g_source_remove(adiada);
    soltarJanela();
    for (GtkWidget* f : filhos) g_object_unref(f);
  }

  void soltarJanela() {
    if (!janela) return;
    if (aoMedirJanela) g_signal_handler_disconnect(janela, aoMedirJanela);
    g_object_remove_weak_pointer(G_OBJECT(janela), reinterpret_cast<gpointer*>(&janela));
    janela = nullptr;
    aoMedirJanela = 0;
  }

  void dispor(int n) {
    colunas = n;
    // Moving a control between cells must not take the typing focus from it.
    GtkWidget* foco = nullptr;
    if (GtkWidget* topo = gtk_widget_get_toplevel(grade); GTK_IS_WINDOW(topo))
      foco = gtk_window_get_focus(GTK_WINDOW(topo));
    if (foco && !gtk_widget_is_ancestor(foco, grade)) foco = nullptr;
    GList* atuais = gtk_container_get_children(GTK_CONTAINER(grade));
    for (GList* l = atuais; l; l = l->next) gtk_container_remove(GTK_CONTAINER(grade), GTK_WIDGET(l->data));
    g_list_free(atuais);
    const auto celulas = celulasDaFileira(filhos.size(), n);
    for (std::size_t i = 0; i < filhos.size(); ++i)
      gtk_grid_attach(GTK_GRID(grade), filhos[i], celulas[i].coluna, celulas[i].linha, 1, 1);
    // Empty cells keep a short last row's controls one column wide.
    if (!filhos.empty() && n > 1) {
      const int ultimaLinha = celulas.back().linha;
      for (int c = celulas.back().coluna + 1; c < n; ++c) {
        GtkWidget* vazio = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
        gtk_widget_set_name(vazio, "fileira-vazio");
        gtk_grid_attach(GTK_GRID(grade), vazio, c, ultimaLinha, 1, 1);
        gtk_widget_show(vazio);
      }
    }
    if (foco) gtk_widget_grab_focus(foco);
  }

  int colunasAgora() const { return tela::colunas(larguraDaJanelaDe(grade)); }

  // Never during an allocation: the cells change after it.
  void conferir() {
    vigiar();
    if (colunasAgora() == colunas || adiada) return;
    adiada = g_idle_add(
        [](gpointer d) -> gboolean {
          auto* e = static_cast<EstadoDaFileira*>(d);
          e->adiada = 0;
          const int n = e->colunasAgora();
          if (n != e->colunas) e->dispor(n);
          return G_SOURCE_REMOVE;
        },
        this);
  }

  void vigiar() {
    GtkWidget* j = janelaDe(grade);
    if (j == janela) return;
    soltarJanela();
    if (!j) return;
    janela = j;
    g_object_add_weak_pointer(G_OBJECT(janela), reinterpret_cast<gpointer*>(&janela));
    aoMedirJanela = g_signal_connect(janela, "size-allocate", G_CALLBACK(+[](GtkWidget*, GdkRectangle*, gpointer d) {
                                       static_cast<EstadoDaFileira*>(d)->conferir();
                                     }),
                                     this);
  }
};

} // namespace

GtkWidget* Fileira(const std::vector<GtkWidget*>& filhos, int espaco) {
  auto* e = new EstadoDaFileira;
  e->grade = gtk_grid_new();
  gtk_widget_set_name(e->grade, "fileira");
  gtk_grid_set_column_homogeneous(GTK_GRID(e->grade), TRUE);
  gtk_grid_set_column_spacing(GTK_GRID(e->grade), static_cast<guint>(espaco));
  gtk_grid_set_row_spacing(GTK_GRID(e->grade), static_cast<guint>(espaco));
  for (GtkWidget* f : filhos) {
    if (!f) continue;
    g_object_ref_sink(f);
    e->filhos.push_back(f);
  }
  e->dispor(e->colunasAgora());
  g_object_set_data_full(G_OBJECT(e->grade), "zerezi-fileira", e,
                         [](gpointer d) { delete static_cast<EstadoDaFileira*>(d); });
  g_signal_connect(e->grade, "hierarchy-changed", G_CALLBACK(+[](GtkWidget*, GtkWidget*, gpointer d) {
                     static_cast<EstadoDaFileira*>(d)->conferir();
                   }),
                   e);
  g_signal_connect(e->grade, "size-allocate", G_CALLBACK(+[](GtkWidget*, GdkRectangle*, gpointer d) {
                     static_cast<EstadoDaFileira*>(d)->conferir();
                   }),
                   e);
  g_signal_connect(e->grade, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     auto* e = static_cast<EstadoDaFileira*>(d);
                     if (e->adiada) g_source_remove(e->adiada);
                     e->adiada = 0;
                     e->soltarJanela();
                   }),
                   e);
  return e->grade;
}

int larguraDaJanelaDe(GtkWidget* widget) {
  GtkWidget* j = janelaDe(widget);
  if (!j) return 0;
  if (gtk_widget_get_realized(j)) return gtk_widget_get_allocated_width(j);
  // Not laid out yet: the size it will open with.
  int largura = 0;
  gtk_window_get_size(GTK_WINDOW(j), &largura, nullptr);
  return largura;
}

int colunasDaFileira(GtkWidget* fileira) {
  auto* e = static_cast<EstadoDaFileira*>(g_object_get_data(G_OBJECT(fileira), "zerezi-fileira"));
  return e ? e->colunas : 0;
}

} // namespace zerezi
