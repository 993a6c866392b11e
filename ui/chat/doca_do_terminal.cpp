#include "ui/chat/doca_do_terminal.hpp"

#include <gtk/gtk.h>

#include <optional>
#include <string>

#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "core/area_trabalho/area_trabalho.hpp"
#include "ui/terminal/terminal_view.hpp"

namespace zerezi {
namespace {

constexpr const char* kChaveDaDoca = "zerezi-doca-do-terminal";
constexpr double kFracaoDaDoca = 0.35;

struct DocaDoChat {
  AppState& estado;
  GtkWidget* divisao = nullptr;
  GtkWidget* lugar = nullptr;
  GtkWidget* vista = nullptr;
  std::optional<std::string> mostrada; // the conversation whose terminal shows
  bool posicionada = false;
  base::Ouvivel::Id ouvinteDaArea = 0, ouvinteDoEstado = 0;
};

void atualizarDoca(DocaDoChat* d) {
  const auto& atual = nucleo(d->estado).current;
  std::optional<std::string> querida;
  if (atual && AreaTrabalho::instance().docaAberta()) querida = atual->id();
  if (querida == d->mostrada) return;
  if (d->vista) gtk_widget_destroy(d->vista);
  d->vista = nullptr;
  d->mostrada = querida;
  gtk_widget_set_visible(d->lugar, querida.has_value());
  if (!querida) return;
  d->vista = TerminalView(*querida);
  gtk_box_pack_start(GTK_BOX(d->lugar), d->vista, TRUE, TRUE, 0);
  gtk_widget_show_all(d->vista);
  if (!d->posicionada) {
    const int altura = gtk_widget_get_allocated_height(d->divisao);
    if (altura > 1) {
      gtk_paned_set_position(GTK_PANED(d->divisao), static_cast<int>(altura * (1 - kFracaoDaDoca)));
      d->posicionada = true;
    }
  }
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
  gtk_widget_set_size_request(d->lugar, -1, 160);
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
  // The split's height is known once it is laid out.
  g_signal_connect(d->divisao, "size-allocate", G_CALLBACK(+[](GtkWidget*, GdkRectangle* a, gpointer p) {
                     auto* d = static_cast<DocaDoChat*>(p);
                     if (d->posicionada || !d->vista || a->height <= 1) return;
                     d->posicionada = true;
                     gtk_paned_set_position(GTK_PANED(d->divisao), static_cast<int>(a->height * (1 - kFracaoDaDoca)));
                   }),
                   d);
  atualizarDoca(d);
  return d->divisao;
}

} // namespace zerezi
