#include "ui/conta/onboarding_page.hpp"

#include <gtk/gtk.h>

#include "app/estado/app_state.hpp"
#include "data/preferencias/store.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

base::Tarefa<void> pular(AppState& estado) {
  co_await estado.store.setPulaBoasVindas();
  // The view follows the state; the setting alone tells nobody.
  estado.notifyListeners();
}

} // namespace

GtkWidget* OnboardingPage(AppState& estado) {
  GtkWidget* pagina = gtk_box_new(GTK_ORIENTATION_VERTICAL, 14);
  gtk_widget_set_name(pagina, "onboarding_page");
  gtk_widget_set_halign(pagina, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(pagina, GTK_ALIGN_CENTER);

  GtkWidget* titulo = gtk_label_new(t("Boas-vindas ao Chat Zerezi IA"));
  gtk_widget_set_name(titulo, "onboarding_titulo");
  gtk_style_context_add_class(gtk_widget_get_style_context(titulo), "titulo");
  gtk_box_pack_start(GTK_BOX(pagina), titulo, FALSE, FALSE, 0);

  GtkWidget* linha = gtk_label_new(t("Adicione um provedor de IA para começar a conversar."));
  gtk_widget_set_name(linha, "onboarding_linha");
  gtk_label_set_line_wrap(GTK_LABEL(linha), TRUE);
  gtk_box_pack_start(GTK_BOX(pagina), linha, FALSE, FALSE, 0);

  GtkWidget* pularBotao = gtk_button_new_with_label(t("Pular boas-vindas"));
  gtk_widget_set_name(pularBotao, "pular_boasvindas");
  gtk_widget_set_halign(pularBotao, GTK_ALIGN_CENTER);
  // Not tied to the page: the change it announces replaces this very page.
  g_signal_connect(pularBotao, "clicked", G_CALLBACK(+[](GtkButton*, gpointer d) {
                     base::disparar(pular(*static_cast<AppState*>(d)), "pular as boas-vindas");
                   }),
                   &estado);
  gtk_box_pack_start(GTK_BOX(pagina), pularBotao, FALSE, FALSE, 0);
  gtk_widget_show_all(pagina);
  return pagina;
}

} // namespace zerezi
