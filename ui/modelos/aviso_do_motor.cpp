#include "ui/modelos/aviso_do_motor.hpp"

#include <gtk/gtk.h>

#include <algorithm>

#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "base/ouvivel.hpp"
#include "base/tipos_gio.hpp"
#include "textos/idioma.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi {

namespace {

struct Aviso {
  AppState& estado;
  std::optional<std::string> conversaId;
  GtkWidget* raiz = nullptr;
  GtkWidget* faixa = nullptr;
  GtkWidget* texto = nullptr;
  base::Ouvivel::Id ouvinte = 0;
};

void mostrar(Aviso* a) {
  const auto aviso = motorDeTurnos(a->estado).avisoDoMotor(a->conversaId);
  if (!aviso) {
    gtk_widget_hide(a->raiz);
    return;
  }
  if (g_strcmp0(gtk_label_get_text(GTK_LABEL(a->texto)), aviso->c_str()) != 0)
    gtk_label_set_text(GTK_LABEL(a->texto), aviso->c_str());
  gtk_widget_show(a->raiz);
}

} // namespace

GtkWidget* AvisoDoMotorDaConversa(AppState& estado, std::optional<std::string> conversaId) {
  auto* a = new Aviso{estado, std::move(conversaId)};
  // A centred column at most 760 wide holds the strip.
  a->raiz = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_set_name(a->raiz, "aviso-do-motor");
  gtk_widget_set_no_show_all(a->raiz, TRUE);
  a->faixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_name(a->faixa, ("aviso-do-motor-" + a->conversaId.value_or("")).c_str());
  gtk_style_context_add_class(gtk_widget_get_style_context(a->faixa), "aviso-do-motor");
  gtk_widget_set_halign(a->faixa, GTK_ALIGN_CENTER);
  estiloLocal(a->faixa, "background-color: alpha(@theme_selected_bg_color, 0.10); border-radius: 10px;");
  gtk_widget_set_margin_top(a->faixa, 6);
  gtk_widget_set_margin_bottom(a->faixa, 6);
  gtk_box_set_center_widget(GTK_BOX(a->raiz), a->faixa);

  GtkWidget* icone = gtk_image_new_from_icon_name("application-x-firmware-symbolic", GTK_ICON_SIZE_MENU);
  gtk_widget_set_margin_start(icone, 10);
  gtk_box_pack_start(GTK_BOX(a->faixa), icone, FALSE, FALSE, 0);
  a->texto = gtk_label_new("");
  gtk_widget_set_name(a->texto, "aviso-do-motor-texto");
  gtk_label_set_line_wrap(GTK_LABEL(a->texto), TRUE);
  gtk_label_set_xalign(GTK_LABEL(a->texto), 0);
  // Characters of about 8 px keep the strip within its width.
  gtk_label_set_max_width_chars(GTK_LABEL(a->texto), (aviso_do_motor::kLarguraMaxima - 80) / 8);
  gtk_box_pack_start(GTK_BOX(a->faixa), a->texto, TRUE, TRUE, 0);
  GtkWidget* fechar = gtk_button_new_from_icon_name("window-close-symbolic", GTK_ICON_SIZE_MENU);
  gtk_widget_set_name(fechar, "aviso-do-motor-fechar");
  gtk_widget_set_tooltip_text(fechar, t("Fechar"));
  atk_object_set_name(gtk_widget_get_accessible(fechar), t("Fechar"));
  gtk_button_set_relief(GTK_BUTTON(fechar), GTK_RELIEF_NONE);
  g_signal_connect(fechar, "clicked", G_CALLBACK(+[](GtkButton*, gpointer d) {
                     auto* a = static_cast<Aviso*>(d);
                     if (a->conversaId) motorDeTurnos(a->estado).dispensarAvisoDoMotor(*a->conversaId);
                   }),
                   a);
  gtk_box_pack_start(GTK_BOX(a->faixa), fechar, FALSE, FALSE, 0);
  gtk_widget_show_all(a->faixa);

  g_object_set_data_full(G_OBJECT(a->raiz), "zerezi-aviso-do-motor", a, [](gpointer p) { delete static_cast<Aviso*>(p); });
  g_signal_connect(a->raiz, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     auto* a = static_cast<Aviso*>(d);
                     if (a->ouvinte) nucleo(a->estado).removerOuvinte(a->ouvinte);
                     a->ouvinte = 0;
                   }),
                   a);
  a->ouvinte = nucleo(estado).adicionarOuvinte([a] { mostrar(a); });
  mostrar(a);
  return a->raiz;
}

} // namespace zerezi
