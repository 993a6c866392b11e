#include "tests/ui/vista/widgets.hpp"

#include <set>

namespace teste {

namespace {
// A window lists its popovers among its children and a popover's content
// can lead back: each widget is visited once.
void juntar(GtkWidget* w, const std::function<bool(GtkWidget*)>& filtro, std::vector<GtkWidget*>& saida,
            std::set<GtkWidget*>& vistos) {
  if (!vistos.insert(w).second) return;
  if (filtro(w)) saida.push_back(w);
  if (!GTK_IS_CONTAINER(w)) return;
  struct Par {
    const std::function<bool(GtkWidget*)>* filtro;
    std::vector<GtkWidget*>* saida;
    std::set<GtkWidget*>* vistos;
  } par{&filtro, &saida, &vistos};
  gtk_container_forall(GTK_CONTAINER(w), +[](GtkWidget* f, gpointer d) {
    auto* p = static_cast<Par*>(d);
    juntar(f, *p->filtro, *p->saida, *p->vistos);
  }, &par);
}
} // namespace

std::vector<GtkWidget*> todos(GtkWidget* raiz, const std::function<bool(GtkWidget*)>& filtro) {
  std::vector<GtkWidget*> r;
  std::set<GtkWidget*> vistos;
  if (raiz) juntar(raiz, filtro, r, vistos);
  return r;
}

GtkWidget* achar(GtkWidget* raiz, const std::string& nome) {
  auto r = todos(raiz, [&](GtkWidget* w) { return nome == gtk_widget_get_name(w); });
  return r.empty() ? nullptr : r.front();
}

std::string textoDe(GtkWidget* w) {
  if (!w) return "";
  if (GTK_IS_LABEL(w)) return gtk_label_get_text(GTK_LABEL(w));
  if (GTK_IS_BUTTON(w)) {
    const char* l = gtk_button_get_label(GTK_BUTTON(w));
    return l ? l : "";
  }
  return "";
}

GtkWidget* janelaChamada(const std::string& nome) {
  GtkWidget* achada = nullptr;
  GList* janelas = gtk_window_list_toplevels();
  for (GList* l = janelas; l; l = l->next)
    if (nome == gtk_widget_get_name(GTK_WIDGET(l->data))) achada = GTK_WIDGET(l->data);
  g_list_free(janelas);
  return achada;
}

GtkWidget* acharNasJanelas(const std::string& nome) {
  // Only the dropdowns' subtrees: walking whole pages on every poll is slow.
  std::vector<GtkWidget*> populares;
  GList* janelas = gtk_window_list_toplevels();
  for (GList* l = janelas; l; l = l->next) {
    gtk_container_forall(GTK_CONTAINER(l->data), +[](GtkWidget* f, gpointer d) {
      if (GTK_IS_POPOVER(f)) static_cast<std::vector<GtkWidget*>*>(d)->push_back(f);
    }, &populares);
  }
  g_list_free(janelas);
  for (GtkWidget* p : populares) {
    GtkWidget* w = achar(p, nome);
    if (w && gtk_widget_get_mapped(w)) return w;
  }
  return nullptr;
}

AplicativoDeTeste::AplicativoDeTeste() {
  janela_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(janela_), 1000, 700);
  bin_ = gtk_event_box_new();
  gtk_widget_set_name(bin_, "vista_do_motor");
  gtk_container_add(GTK_CONTAINER(janela_), bin_);
  gtk_widget_show_all(janela_);
}

AplicativoDeTeste::~AplicativoDeTeste() { gtk_widget_destroy(janela_); }

void AplicativoDeTeste::aposOProximoQuadro(std::function<void()> f) {
  auto* fn = new std::function<void()>(std::move(f));
  g_idle_add_full(G_PRIORITY_LOW, +[](gpointer d) -> gboolean {
    (*static_cast<std::function<void()>*>(d))();
    return G_SOURCE_REMOVE;
  }, fn, [](gpointer d) { delete static_cast<std::function<void()>*>(d); });
}

std::vector<std::string> controlesMalNomeados(GtkWidget* raiz) {
  static const std::set<std::string> kPalavrasDoTema = {"Close", "Copy", "Bottom", "Top",  "Stop", "Up", "Down",
                                                        "Add",   "Remove", "Open", "Save", "Menu", "●",  "○"};
  std::vector<std::string> r;
  for (GtkWidget* b : todos(raiz, [](GtkWidget* w) { return GTK_IS_BUTTON(w); })) {
    const char* nome = atk_object_get_name(gtk_widget_get_accessible(b));
    const std::string lido = nome ? nome : "";
    if (lido.empty() || kPalavrasDoTema.count(lido)) r.push_back(std::string(gtk_widget_get_name(b)) + " reads " + lido);
  }
  return r;
}

} // namespace teste
