#include <gtk/gtk.h>

#include <glib.h>

#include "core/textos_memoria_projeto/textos_memoria_projeto.hpp"
#include "ui/memoria_projeto_page/memoria_projeto_page.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

std::string _data(std::int64_t ms) {
  GDateTime* d = g_date_time_new_from_unix_local(ms / 1000);
  if (!d) return {};
  gchar* s = g_date_time_format(d, "%Y-%m-%d %H:%M");
  std::string r = s ? s : "";
  g_free(s);
  g_date_time_unref(d);
  return r;
}

GtkWidget* ChipEstadoMemoriaProjeto(std::optional<std::int64_t> ultimaAtualizacao, bool pendente,
                                    std::function<void()> aoTocar) {
  std::string texto;
  if (pendente) texto = textoMemoriaProjeto("Proposta pendente");
  else if (!ultimaAtualizacao) texto = textoMemoriaProjeto("Ainda não atualizada");
  else texto = textoMemoriaProjeto("Atualizada em") + " " + _data(*ultimaAtualizacao);
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  GtkWidget* icone = gtk_image_new_from_icon_name(pendente ? "document-edit-symbolic" : "document-open-recent-symbolic",
                                                  GTK_ICON_SIZE_MENU);
  GtkWidget* rotulo = gtk_label_new(texto.c_str());
  gtk_widget_set_name(rotulo, "memoria-chip-texto");
  gtk_box_pack_start(GTK_BOX(linha), icone, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), rotulo, FALSE, FALSE, 0);
  GtkWidget* chip = linha;
  if (aoTocar) {
    chip = gtk_button_new();
    gtk_button_set_relief(GTK_BUTTON(chip), GTK_RELIEF_NONE);
    gtk_container_add(GTK_CONTAINER(chip), linha);
    gtk::aoClicar(chip, std::move(aoTocar));
  }
  gtk_widget_set_name(chip, "memoria-chip-estado");
  gtk_widget_set_halign(chip, GTK_ALIGN_START);
  gtk_style_context_add_class(gtk_widget_get_style_context(chip), "memoria-chip-estado");
  // A plain label is read as it is; a button needs the text as its name.
  if (AtkObject* a = gtk_widget_get_accessible(chip)) atk_object_set_name(a, texto.c_str());
  gtk_widget_show_all(chip);
  return chip;
}

} // namespace zerezi
