#include "equipe/telas/sala/sala_page.hpp"

#include "app/janela/navegador.hpp"
#include "equipe/telas/sala/compositor_da_sala.hpp"
#include "equipe/telas/sala/sala_page_privado.hpp"
#include "ui/pecas/superficies.hpp"

namespace zerezi {

namespace sala_page {

void focar(Tela& t) {
  if (t.compositor) focarCompositorDaSala(t.compositor);
}

void repintar(Tela& t) {
  if (!*t.viva) return;
  atualizarCabecalho(t);
  atualizarCorpo(t);
}

void agendarRepintura(Tela& t) {
  if (t.repintura || !*t.viva) return;
  t.repintura = g_idle_add_full(
      G_PRIORITY_HIGH_IDLE + 15,
      +[](gpointer d) -> gboolean {
        auto* t = static_cast<Tela*>(d);
        t->repintura = 0;
        repintar(*t);
        return G_SOURCE_REMOVE;
      },
      &t, nullptr);
}

double larguraDaJanela(const Tela& t) {
  GtkWidget* topo = t.raiz ? gtk_widget_get_toplevel(t.raiz) : nullptr;
  if (topo && GTK_IS_WINDOW(topo)) {
    int l = 0, a = 0;
    gtk_window_get_size(GTK_WINDOW(topo), &l, &a);
    return l;
  }
  return 0;
}

} // namespace sala_page

using namespace sala_page;

GtkWidget* SalaPage(AppState& app, std::string salaId, std::string equipeId, bool embutida,
                    std::function<void()> aoFechar) {
  auto* t = new Tela;
  t->app = &app;
  EstadoDaSala::Ganchos g;
  g.contexto = [t]() -> GtkWidget* { return *t->viva ? t->raiz : nullptr; };
  g.depoisDoQuadro = [](std::function<void()> fn) {
    auto* f = new std::function<void()>(std::move(fn));
    g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        +[](gpointer d) -> gboolean {
          (*static_cast<std::function<void()>*>(d))();
          return G_SOURCE_REMOVE;
        },
        f, +[](gpointer d) { delete static_cast<std::function<void()>*>(d); });
  };
  g.larguraDaJanela = [t] { return larguraDaJanela(*t); };
  g.sairDaRota = [t] {
    if (Navegador* n = Navegador::raiz(); n && *t->viva && gtk_widget_get_parent(t->raiz)) n->desempilhar();
  };
  g.limparTexto = [t] {
    if (*t->viva && t->compositor) limparCompositorDaSala(t->compositor);
  };
  t->estado = std::make_unique<EstadoDaSala>(std::move(salaId), std::move(equipeId), embutida, std::move(aoFechar),
                                             std::move(g));

  t->raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(t->raiz, ("sala-page-" + t->estado->salaId).c_str());
  g_object_set_data_full(G_OBJECT(t->raiz), "sala-page", t, +[](gpointer d) {
    auto* t = static_cast<Tela*>(d);
    *t->viva = false;
    if (t->repintura) g_source_remove(t->repintura);
    t->estado->removerOuvinte(t->ouvinte);
    if (t->comeco) g_object_unref(t->comeco);
    t->estado->fechar();
    delete t;
  });
  gtk_box_pack_start(GTK_BOX(t->raiz), montarCabecalho(*t), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(t->raiz), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(t->raiz), montarCorpo(*t), TRUE, TRUE, 0);
  t->ouvinte = t->estado->adicionarOuvinte([t] { agendarRepintura(*t); });
  repintar(*t);
  t->estado->abrir();
  return t->raiz;
}

EstadoDaSala* estadoDaSalaPage(GtkWidget* pagina) {
  auto* t = pagina ? static_cast<Tela*>(g_object_get_data(G_OBJECT(pagina), "sala-page")) : nullptr;
  return t ? t->estado.get() : nullptr;
}

} // namespace zerezi
