#include "ui/ia_local_page/contar_uso.hpp"

#include <gtk/gtk.h>

#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/tarefa.hpp"
#include "data/preferencias/store.hpp"
#include "textos/idioma.hpp"
#include "ui/entrada_desktop/widget_vivo.hpp"
#include "ui/pecas/selo.hpp"

namespace zerezi {

namespace contar_uso {

struct Chave {
  AppState* estado = nullptr;
  bool escrevendo = false;
};

// Shows what the store holds, without taking it for a turn of the switch.
void mostrarDoStore(GtkWidget* chave) {
  auto* c = static_cast<Chave*>(g_object_get_data(G_OBJECT(chave), "zerezi-contar-uso"));
  if (!c) return;
  c->escrevendo = true;
  gtk_switch_set_active(GTK_SWITCH(chave), nucleo(*c->estado).store.contarUsoIaLocal());
  c->escrevendo = false;
}

base::Tarefa<void> gravar(AppState& estado, bool valor, WidgetVivo chave) {
  auto escrita = nucleo(estado).store.setContarUsoIaLocal(valor);
  co_await std::move(escrita);
  if (GtkWidget* w = chave.get()) mostrarDoStore(w);
}

} // namespace contar_uso

GtkWidget* InterruptorContarUsoIaLocal(AppState& estado) {
  const char* titulo = t("Contar o uso da IA local nas estatísticas do Zerezi");
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_widget_set_name(linha, "ia-local-contar-uso-linha");
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_widget_set_valign(textos, GTK_ALIGN_CENTER);
  GtkWidget* t1 = rotuloEstilizado(titulo, "font-weight: 600;", false);
  gtk_label_set_line_wrap(GTK_LABEL(t1), TRUE);
  gtk_box_pack_start(GTK_BOX(textos), t1, FALSE, FALSE, 0);
  GtkWidget* t2 = rotuloEstilizado(t("Envia só quantidades (respostas e tokens) e o tipo de aparelho. Nunca o que você "
                                     "escreve nem o que a IA responde."),
                                   "font-size: 12px; color: alpha(@theme_fg_color, 0.65);", false);
  gtk_label_set_line_wrap(GTK_LABEL(t2), TRUE);
  gtk_box_pack_start(GTK_BOX(textos), t2, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);

  GtkWidget* chave = gtk_switch_new();
  gtk_widget_set_name(chave, "ia-local-contar-uso");
  gtk_widget_set_valign(chave, GTK_ALIGN_CENTER);
  atk_object_set_name(gtk_widget_get_accessible(chave), titulo);
  auto* c = new contar_uso::Chave{&estado};
  g_object_set_data_full(G_OBJECT(chave), "zerezi-contar-uso", c,
                         [](gpointer p) { delete static_cast<contar_uso::Chave*>(p); });
  contar_uso::mostrarDoStore(chave);
  g_signal_connect(chave, "notify::active", G_CALLBACK(+[](GObject* w, GParamSpec*, gpointer d) {
                     auto* c = static_cast<contar_uso::Chave*>(d);
                     if (c->escrevendo) return;
                     const bool valor = gtk_switch_get_active(GTK_SWITCH(w));
                     base::disparar(contar_uso::gravar(*c->estado, valor, WidgetVivo(GTK_WIDGET(w))),
                                    "contar uso da IA local");
                   }),
                   c);
  gtk_box_pack_end(GTK_BOX(linha), chave, FALSE, FALSE, 0);
  gtk_widget_show_all(linha);
  return linha;
}

} // namespace zerezi
