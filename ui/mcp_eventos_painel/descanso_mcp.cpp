#include "ui/mcp_eventos_painel/descanso_mcp.hpp"

#include <gtk/gtk.h>

#include <string>

#include "textos/idioma.hpp"
#include "ui/vista/resposta_do_dialogo.hpp"

namespace zerezi {

namespace {

// Two digits always, as a clock reads.
gboolean descansoDoisDigitos(GtkSpinButton* spin, gpointer) {
  const int v = gtk_spin_button_get_value_as_int(spin);
  char texto[16];
  g_snprintf(texto, sizeof texto, "%02d", v);
  if (std::string(gtk_entry_get_text(GTK_ENTRY(spin))) != texto) gtk_entry_set_text(GTK_ENTRY(spin), texto);
  return TRUE;
}

GtkWidget* descansoSpin(const std::string& nome, int maximo, int valor, const char* acessivel) {
  GtkWidget* s = gtk_spin_button_new_with_range(0, maximo, 1);
  gtk_widget_set_name(s, nome.c_str());
  gtk_spin_button_set_wrap(GTK_SPIN_BUTTON(s), TRUE);
  gtk_spin_button_set_numeric(GTK_SPIN_BUTTON(s), TRUE);
  gtk_entry_set_width_chars(GTK_ENTRY(s), 2);
  gtk_entry_set_activates_default(GTK_ENTRY(s), TRUE);
  g_signal_connect(s, "output", G_CALLBACK(descansoDoisDigitos), nullptr);
  gtk_spin_button_set_value(GTK_SPIN_BUTTON(s), valor);
  atk_object_set_name(gtk_widget_get_accessible(s), acessivel);
  return s;
}

// One row: its label, the hour, ":" and the minute.
void descansoLinha(GtkWidget* grade, int linha, const char* rotulo, const char* chave, int minutos, GtkWidget** hora,
                   GtkWidget** minuto) {
  GtkWidget* r = gtk_label_new(t(rotulo));
  gtk_label_set_xalign(GTK_LABEL(r), 0);
  const std::string nome = std::string("mcp-eventos-descanso-") + chave;
  const std::string texto = t(rotulo);
  *hora = descansoSpin(nome + "-hora", 23, minutos / 60, (texto + " – " + t("hora")).c_str());
  *minuto = descansoSpin(nome + "-minuto", 59, minutos % 60, (texto + " – " + t("minuto")).c_str());
  gtk_label_set_mnemonic_widget(GTK_LABEL(r), *hora);
  gtk_grid_attach(GTK_GRID(grade), r, 0, linha, 1, 1);
  gtk_grid_attach(GTK_GRID(grade), *hora, 1, linha, 1, 1);
  gtk_grid_attach(GTK_GRID(grade), gtk_label_new(":"), 2, linha, 1, 1);
  gtk_grid_attach(GTK_GRID(grade), *minuto, 3, linha, 1, 1);
}

int descansoMinutos(GtkWidget* hora, GtkWidget* minuto) {
  return gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(hora)) * 60 +
         gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(minuto));
}

struct LeituraDoDescanso {
  GtkWidget* campos[4]; // start hour and minute, end hour and minute
  std::optional<HorarioDeDescanso>* destino;
};

void descansoAoResponder(GtkDialog*, int resposta, gpointer p) {
  auto* l = static_cast<LeituraDoDescanso*>(p);
  if (resposta != GTK_RESPONSE_ACCEPT) return;
  for (GtkWidget* c : l->campos) gtk_spin_button_update(GTK_SPIN_BUTTON(c));
  *l->destino =
      HorarioDeDescanso{descansoMinutos(l->campos[0], l->campos[1]), descansoMinutos(l->campos[2], l->campos[3])};
}

void descansoSoltarLeitura(gpointer p, GClosure*) { delete static_cast<LeituraDoDescanso*>(p); }

} // namespace

base::Tarefa<std::optional<HorarioDeDescanso>> pedirHorarioDeDescanso(GtkWidget* origem, HorarioDeDescanso atual) {
  GtkWidget* d = gtk_dialog_new();
  gtk_widget_set_name(d, "mcp-eventos-descanso-dialogo");
  gtk_window_set_title(GTK_WINDOW(d), t("Horário de descanso"));
  gtk_window_set_modal(GTK_WINDOW(d), TRUE);
  gtk_window_set_destroy_with_parent(GTK_WINDOW(d), TRUE);
  GtkWidget* topo = origem ? gtk_widget_get_toplevel(origem) : nullptr;
  if (topo && GTK_IS_WINDOW(topo)) gtk_window_set_transient_for(GTK_WINDOW(d), GTK_WINDOW(topo));

  GtkWidget* grade = gtk_grid_new();
  gtk_container_set_border_width(GTK_CONTAINER(grade), 12);
  gtk_grid_set_row_spacing(GTK_GRID(grade), 8);
  gtk_grid_set_column_spacing(GTK_GRID(grade), 6);
  GtkWidget *inicioHora, *inicioMinuto, *fimHora, *fimMinuto;
  descansoLinha(grade, 0, "Começa às", "inicio", atual.first, &inicioHora, &inicioMinuto);
  descansoLinha(grade, 1, "Termina às", "fim", atual.second, &fimHora, &fimMinuto);
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(d))), grade, TRUE, TRUE, 0);
  GtkWidget* cancelar = gtk_dialog_add_button(GTK_DIALOG(d), t("Cancelar"), GTK_RESPONSE_CANCEL);
  gtk_widget_set_name(cancelar, "mcp-eventos-descanso-cancelar");
  GtkWidget* salvar = gtk_dialog_add_button(GTK_DIALOG(d), t("Salvar"), GTK_RESPONSE_ACCEPT);
  gtk_widget_set_name(salvar, "mcp-eventos-descanso-salvar");
  gtk_style_context_add_class(gtk_widget_get_style_context(salvar), "suggested-action");
  gtk_dialog_set_default_response(GTK_DIALOG(d), GTK_RESPONSE_ACCEPT);

  // Read before the answer lets the dialog go: connected ahead of the wait,
  // whose own handler destroys it.
  std::optional<HorarioDeDescanso> escolhido;
  g_signal_connect_data(d, "response", G_CALLBACK(descansoAoResponder),
                        new LeituraDoDescanso{{inicioHora, inicioMinuto, fimHora, fimMinuto}, &escolhido},
                        descansoSoltarLeitura, G_CONNECT_DEFAULT);
  gtk::RespostaDoDialogo resposta(d);
  gtk_widget_show_all(d);
  gtk_widget_grab_focus(inicioHora);
  const int r = co_await resposta;
  if (r != GTK_RESPONSE_ACCEPT) co_return std::nullopt;
  co_return escolhido;
}

} // namespace zerezi
