#include "ui/tarefas_longas_central/tarefas_longas_central.hpp"

#include <gtk/gtk.h>

#include "textos/idioma.hpp"

namespace zerezi {
namespace {

GtkWidget* texto(const std::string& s, bool apagado, const char* nome) {
  GtkWidget* r = gtk_label_new(s.c_str());
  gtk_widget_set_name(r, nome);
  gtk_label_set_xalign(GTK_LABEL(r), 0);
  gtk_label_set_line_wrap(GTK_LABEL(r), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(r), PANGO_WRAP_WORD_CHAR);
  gtk_label_set_selectable(GTK_LABEL(r), FALSE);
  if (apagado) gtk_style_context_add_class(gtk_widget_get_style_context(r), "dim-label");
  return r;
}

// The verdict goes to the registry, which tells the list to drop the card;
// a scenario already reviewed is left as it is.
void revisar(GtkWidget* botao, bool aprovar) {
  const char* id = static_cast<const char*>(g_object_get_data(G_OBJECT(botao), "cenario"));
  base::disparar(MissoesLongas::instance().revisarRegressao(g_get_real_time() / 1000, aprovar, id ? id : ""),
                 "revisão do cenário de regressão");
}

} // namespace

GtkWidget* cartaoCenarioRegressao(const CenarioRegressaoMissao& c) {
  GtkWidget* cartao = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(cartao, ("cenario-" + c.id).c_str());
  gtk_style_context_add_class(gtk_widget_get_style_context(cartao), "card");
  gtk_container_set_border_width(GTK_CONTAINER(cartao), 12);

  GtkWidget* cabeca = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_box_pack_start(GTK_BOX(cabeca), gtk_image_new_from_icon_name("applications-science-symbolic", GTK_ICON_SIZE_MENU),
                     FALSE, FALSE, 0);
  GtkWidget* titulo = gtk_label_new(nullptr);
  gtk_widget_set_name(titulo, "cenario-titulo");
  gchar* m = g_markup_printf_escaped("<span weight=\"ultrabold\">%s</span>", t("Rascunho sanitizado de regressão"));
  gtk_label_set_markup(GTK_LABEL(titulo), m);
  g_free(m);
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  gtk_label_set_line_wrap(GTK_LABEL(titulo), TRUE);
  gtk_box_pack_start(GTK_BOX(cabeca), titulo, FALSE, FALSE, 0);
  GtkWidget* etiqueta = gtk_label_new(nullptr);
  gtk_widget_set_name(etiqueta, "cenario-etiqueta");
  m = g_markup_printf_escaped("<span size=\"small\" foreground=\"#F57C00\">%s</span>", t("Aguardando revisão humana"));
  gtk_label_set_markup(GTK_LABEL(etiqueta), m);
  g_free(m);
  gtk_box_pack_start(GTK_BOX(cabeca), etiqueta, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(cartao), cabeca, FALSE, FALSE, 0);

  gtk_box_pack_start(GTK_BOX(cartao), texto(c.cenario, false, "cenario-texto"), FALSE, FALSE, 0);
  const std::string linha = std::string(t("Motivo fechado")) + ": " + c.motivo + " · " + t("Ciclo") + " " +
                            std::to_string(c.ciclo) + " · " +
                            t(c.temCheckpoint ? "Checkpoint salvo" : "Sem checkpoint");
  gtk_box_pack_start(GTK_BOX(cartao), texto(linha, true, "cenario-motivo"), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(cartao),
                     texto(t("Nenhum prompt, resposta, caminho, saída ou identificador reversível foi copiado."), true,
                           "cenario-nota"),
                     FALSE, FALSE, 0);

  GtkWidget* botoes = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_halign(botoes, GTK_ALIGN_END);
  GtkWidget* descartar = gtk_button_new_with_label(t("Descartar"));
  gtk_widget_set_name(descartar, "cenario-descartar");
  gtk_button_set_relief(GTK_BUTTON(descartar), GTK_RELIEF_NONE);
  GtkWidget* aprovar = gtk_button_new_with_label(t("Aprovar cenário"));
  gtk_widget_set_name(aprovar, "cenario-aprovar");
  gtk_style_context_add_class(gtk_widget_get_style_context(aprovar), "suggested-action");
  for (GtkWidget* b : {descartar, aprovar}) {
    g_object_set_data_full(G_OBJECT(b), "cenario", g_strdup(c.id.c_str()), g_free);
    gtk_box_pack_start(GTK_BOX(botoes), b, FALSE, FALSE, 0);
  }
  g_signal_connect(descartar, "clicked", G_CALLBACK(+[](GtkButton* b, gpointer) { revisar(GTK_WIDGET(b), false); }),
                   nullptr);
  g_signal_connect(aprovar, "clicked", G_CALLBACK(+[](GtkButton* b, gpointer) { revisar(GTK_WIDGET(b), true); }),
                   nullptr);
  gtk_box_pack_start(GTK_BOX(cartao), botoes, FALSE, FALSE, 0);
  return cartao;
}

} // namespace zerezi
