#include "ui/uso/caminho_da_recusa.hpp"

#include <gtk/gtk.h>

#include "llm/entorno/recusa_da_conta.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

std::optional<std::string> textoDoRetorno(const RecusaDaConta& recusa) {
  switch (recusa.retorno()) {
  case RetornoDaCota::amanha:
    return t("A cota do plano volta à meia-noite (horário de Brasília).");
  case RetornoDaCota::proximoMes:
    return t("A cota do plano volta no dia 1º do próximo mês.");
  case RetornoDaCota::janelaDaSemana:
    return t("A cota da semana volta aos poucos, conforme os dias mais antigos saem da conta.");
  case RetornoDaCota::desconhecido:
    break;
  }
  return std::nullopt;
}

GtkWidget* CaminhoDaRecusa(const RecusaDaConta& recusa) {
  GtkWidget* col = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(col, "caminho-da-recusa");
  gtk_widget_set_halign(col, GTK_ALIGN_START);
  if (auto texto = textoDoRetorno(recusa)) {
    GtkWidget* l = gtk_label_new(nullptr);
    char* m = g_markup_printf_escaped("<span size=\"12288\">%s</span>", texto->c_str());
    gtk_label_set_markup(GTK_LABEL(l), m);
    g_free(m);
    gtk_label_set_xalign(GTK_LABEL(l), 0);
    gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
    gtk_style_context_add_class(gtk_widget_get_style_context(l), "dim-label");
    gtk_widget_set_margin_top(l, 4);
    gtk_box_pack_start(GTK_BOX(col), l, FALSE, FALSE, 0);
  }
  gtk_widget_show_all(col);
  return col;
}

} // namespace zerezi
