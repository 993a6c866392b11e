#include "ui/chat/doca_do_terminal.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "core/area_trabalho/area_trabalho.hpp"
#include "ui/terminal/terminal_view.hpp"

namespace zerezi {
namespace {

constexpr const char* kChaveDaDoca = "zerezi-doca-do-terminal";

struct DocaDoChat {
  AppState& estado;
  GtkWidget* divisao = nullptr;
  GtkWidget* lugar = nullptr;
  GtkWidget* vista = nullptr;
  std::optional<std::string> mostrada; // the conversation whose terminal shows
  int alturaVista = -1;                // the split's height when last laid out
  int alcaMedida = -1;
  bool posicionando = false;
  base::Ouvivel::Id ouvinteDaArea = 0, ouvinteDoEstado = 0;
};

// What lies between the messages and the dock as laid out; the style's
// handle size until the dock has been given a height.
int alcaDe(const DocaDoChat* d) {
  if (d->alcaMedida >= 0) return d->alcaMedida;
  int alca = 0;
  gtk_widget_style_get(d->divisao, "handle-size", &alca, nullptr);
  return alca;
}

// The split follows the stored height of the dock, kept per person.
void posicionar(DocaDoChat* d) {
  const int total = gtk_widget_get_allocated_height(d->divisao);
  if (total <= 1 || !d->vista) return;
  const int altura = static_cast<int>(std::lround(AreaTrabalho::instance().altura()));
  const int posicao = std::max(0, total - altura - alcaDe(d));
  if (gtk_paned_get_position(GTK_PANED(d->divisao)) == posicao) return;
  d->posicionando = true;
  gtk_paned_set_position(GTK_PANED(d->divisao), posicao);
  d->posicionando = false;
}

// A drag of the handle: the dock's new height becomes a drag step, which the
// layout clamps and saves; its notice puts the handle where the clamp says.
void arrastou(DocaDoChat* d) {
  if (d->posicionando || !d->vista) return;
  const int total = gtk_widget_get_allocated_height(d->divisao);
  if (total <= 1 || total != d->alturaVista) return;
  const double nova = total - gtk_paned_get_position(GTK_PANED(d->divisao)) - alcaDe(d);
  const double atual = AreaTrabalho::instance().altura();
  if (std::abs(nova - atual) < 1) return;
  AreaTrabalho::instance().redimensionarDoca(atual - nova);
  posicionar(d);
}

void docaAlocada(DocaDoChat* d, int altura) {
  const int total = gtk_widget_get_allocated_height(d->divisao);
  const int medida = total - gtk_paned_get_position(GTK_PANED(d->divisao)) - altura;
  if (altura <= 1 || medida < 0 || medida == d->alcaMedida) return;
  d->alcaMedida = medida;
  posicionar(d);
}

void atualizarDoca(DocaDoChat* d) {
  const auto& atual = nucleo(d->estado).current;
  std::optional<std::string> querida;
  if (atual && AreaTrabalho::instance().docaAberta()) querida = atual->id();
  if (querida != d->mostrada) {
    if (d->vista) gtk_widget_destroy(d->vista);
    d->vista = nullptr;
    d->mostrada = querida;
    gtk_widget_set_visible(d->lugar, querida.has_value());
    if (querida) {
      d->vista = TerminalView(*querida);
      gtk_box_pack_start(GTK_BOX(d->lugar), d->vista, TRUE, TRUE, 0);
      gtk_widget_show_all(d->vista);
    }
  }
  posicionar(d);
}

} // namespace

GtkWidget* DocaDoTerminal(AppState& estado, GtkWidget* acima) {
  auto* d = new DocaDoChat{.estado = estado};
  d->divisao = gtk_paned_new(GTK_ORIENTATION_VERTICAL);
  gtk_widget_set_name(d->divisao, "doca-do-chat");
  gtk_widget_set_vexpand(d->divisao, TRUE);
  gtk_paned_pack1(GTK_PANED(d->divisao), acima, TRUE, FALSE);
  d->lugar = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(d->lugar, "doca-do-terminal");
  gtk_widget_set_size_request(d->lugar, -1, static_cast<int>(area_trabalho::kAlturaDaDocaMinima));
  gtk_widget_set_no_show_all(d->lugar, TRUE);
  gtk_paned_pack2(GTK_PANED(d->divisao), d->lugar, FALSE, FALSE);
  g_object_set_data_full(G_OBJECT(d->divisao), kChaveDaDoca, d, [](gpointer p) { delete static_cast<DocaDoChat*>(p); });

  d->ouvinteDaArea = AreaTrabalho::instance().adicionarOuvinte([d] { atualizarDoca(d); });
  d->ouvinteDoEstado = nucleo(estado).adicionarOuvinte([d] { atualizarDoca(d); });
  g_signal_connect(d->divisao, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer p) {
                     auto* d = static_cast<DocaDoChat*>(p);
                     AreaTrabalho::instance().removerOuvinte(d->ouvinteDaArea);
                     nucleo(d->estado).removerOuvinte(d->ouvinteDoEstado);
                     d->ouvinteDaArea = d->ouvinteDoEstado = 0;
                   }),
                   d);
  // The split's height is known once it is laid out, and changes with the window.
  g_signal_connect(d->divisao, "size-allocate", G_CALLBACK(+[](GtkWidget*, GdkRectangle* a, gpointer p) {
                     auto* d = static_cast<DocaDoChat*>(p);
                     if (a->height == d->alturaVista) return;
                     d->alturaVista = a->height;
                     posicionar(d);
                   }),
                   d);
  g_signal_connect(d->lugar, "size-allocate", G_CALLBACK(+[](GtkWidget*, GdkRectangle* a, gpointer p) {
                     docaAlocada(static_cast<DocaDoChat*>(p), a->height);
                   }),
                   d);
  g_signal_connect(d->divisao, "notify::position",
                   G_CALLBACK(+[](GObject*, GParamSpec*, gpointer p) { arrastou(static_cast<DocaDoChat*>(p)); }), d);
  atualizarDoca(d);
  return d->divisao;
}

} // namespace zerezi
