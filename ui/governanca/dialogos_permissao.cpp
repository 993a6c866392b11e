// The authorisation dialog of a capability.
#include <gtk/gtk.h>

#include "textos/idioma.hpp"
#include "ui/governanca/dialogos.hpp"
#include "ui/governanca/dialogos_privado.hpp"

namespace zerezi::permissoes_page {

namespace {
constexpr int kPermitirUmaVez = 1;
constexpr int kPermitirSempre = 2;
} // namespace

base::Tarefa<bool> pedirAutorizacao(Navegador* contexto, Capacidade capacidade, std::string motivo,
                                    std::optional<base::Cancelamento> cancelamento, bool somenteUmaVez) {
  (void)contexto; // dialogs always sit over the root window
  if (cancelamento && cancelamento->cancelado()) co_return false;
  GtkWidget* d = dialogos::novoDialogo(t(nomeDe(capacidade)));
  if (!d) co_return false;
  gtk_widget_set_name(d, "dialogo_autorizacao");
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
  gtk_container_set_border_width(GTK_CONTAINER(area), 16);
  gtk_box_set_spacing(GTK_BOX(area), 8);
  GtkWidget* titulo = gtk_label_new(t("O agente pede permissão para continuar."));
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  gtk_label_set_line_wrap(GTK_LABEL(titulo), TRUE);
  GtkWidget* texto = gtk_label_new(motivo.c_str());
  gtk_widget_set_name(texto, "motivo_autorizacao");
  gtk_label_set_xalign(GTK_LABEL(texto), 0);
  gtk_label_set_line_wrap(GTK_LABEL(texto), TRUE);
  gtk_label_set_selectable(GTK_LABEL(texto), TRUE);
  gtk_box_pack_start(GTK_BOX(area), titulo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(area), texto, FALSE, FALSE, 0);
  gtk_dialog_add_button(GTK_DIALOG(d), t("Negar"), GTK_RESPONSE_REJECT);
  if (!somenteUmaVez) gtk_dialog_add_button(GTK_DIALOG(d), t("Permitir sempre"), kPermitirSempre);
  gtk_dialog_add_button(GTK_DIALOG(d), somenteUmaVez ? t("Permitir") : t("Permitir uma vez"), kPermitirUmaVez);
  gtk_dialog_set_default_response(GTK_DIALOG(d), GTK_RESPONSE_REJECT);
  dialogos::AguardaResposta espera(d, std::move(cancelamento));
  const int r = co_await espera;
  co_return r == kPermitirUmaVez || r == kPermitirSempre;
}

} // namespace zerezi::permissoes_page
