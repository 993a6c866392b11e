#include "ui/chat/lado_do_navegador.hpp"

#include <gtk/gtk.h>

#include <optional>
#include <string>

#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "core/area_trabalho/area_trabalho.hpp"
#include "ui/navegador_painel/navegador_painel.hpp"

namespace zerezi {
namespace {

constexpr const char* kChaveDoLado = "zerezi-lado-do-navegador";
constexpr double kFracaoDoLado = 0.45;

struct LadoDoChat {
  AppState& estado;
  GtkWidget* divisao = nullptr;
  GtkWidget* lugar = nullptr;
  GtkWidget* painel = nullptr;
  std::optional<std::string> mostrada; // the conversation whose browser shows
  bool posicionado = false;
  base::Ouvivel::Id ouvinteDaArea = 0, ouvinteDoEstado = 0;
};

void posicionarLado(LadoDoChat* d, int largura) {
  if (d->posicionado || !d->painel || largura <= 1) return;
  d->posicionado = true;
  gtk_paned_set_position(GTK_PANED(d->divisao), static_cast<int>(largura * (1 - kFracaoDoLado)));
}

void atualizarLado(LadoDoChat* d) {
  const auto& atual = nucleo(d->estado).current;
  std::optional<std::string> querida;
  if (atual && AreaTrabalho::instance().lateralAberto() == Painel::navegador) querida = atual->id();
  if (querida == d->mostrada) return;
  // The panel goes; the conversation's tabs and pages stay in its session.
  if (d->painel) gtk_widget_destroy(d->painel);
  d->painel = nullptr;
  d->mostrada = querida;
  gtk_widget_set_visible(d->lugar, querida.has_value());
  if (!querida) return;
  d->painel = NavegadorPainel(*querida);
  gtk_box_pack_start(GTK_BOX(d->lugar), d->painel, TRUE, TRUE, 0);
  gtk_widget_show_all(d->painel);
  posicionarLado(d, gtk_widget_get_allocated_width(d->divisao));
}

} // namespace

GtkWidget* LadoDoNavegador(AppState& estado, GtkWidget* aoLado) {
  auto* d = new LadoDoChat{.estado = estado};
  d->divisao = gtk_paned_new(GTK_ORIENTATION_HORIZONTAL);
  gtk_widget_set_name(d->divisao, "lado-do-chat");
  gtk_widget_set_hexpand(d->divisao, TRUE);
  gtk_paned_pack1(GTK_PANED(d->divisao), aoLado, TRUE, FALSE);
  d->lugar = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(d->lugar, "lado-do-navegador");
  gtk_widget_set_size_request(d->lugar, 320, -1);
  gtk_widget_set_no_show_all(d->lugar, TRUE);
  gtk_paned_pack2(GTK_PANED(d->divisao), d->lugar, FALSE, FALSE);
  g_object_set_data_full(G_OBJECT(d->divisao), kChaveDoLado, d, [](gpointer p) { delete static_cast<LadoDoChat*>(p); });

  d->ouvinteDaArea = AreaTrabalho::instance().adicionarOuvinte([d] { atualizarLado(d); });
  d->ouvinteDoEstado = nucleo(estado).adicionarOuvinte([d] { atualizarLado(d); });
  g_signal_connect(d->divisao, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer p) {
                     auto* d = static_cast<LadoDoChat*>(p);
                     AreaTrabalho::instance().removerOuvinte(d->ouvinteDaArea);
                     nucleo(d->estado).removerOuvinte(d->ouvinteDoEstado);
                     d->ouvinteDaArea = d->ouvinteDoEstado = 0;
                     d->painel = nullptr;
                   }),
                   d);
  // The split's width is known once it is laid out.
  g_signal_connect(d->divisao, "size-allocate", G_CALLBACK(+[](GtkWidget*, GdkRectangle* a, gpointer p) {
                     posicionarLado(static_cast<LadoDoChat*>(p), a->width);
                   }),
                   d);
  atualizarLado(d);
  return d->divisao;
}

} // namespace zerezi
