#include "ui/mensagem/midias/transparencia_midia.hpp"

#include <gtk/gtk.h>

#include "app/midias/textos_da_midia.hpp"
#include "ui/mensagem/estilo_da_mensagem.hpp"
#include "ui/mensagem/midias/estilo_das_midias.hpp"

namespace zerezi {
namespace {


GtkWidget* linha(const std::string& texto, const char* classe = nullptr) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  if (classe) adicionarClasse(l, classe);
  return l;
}

} // namespace

GtkWidget* TransparenciaDaMidia(bool ativa, std::optional<double> posicaoNaFila, std::optional<double> segundosEstimados,
                                std::function<void()> aoConectar) {
  instalarCssDasMidias();
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(caixa, "transparencia-midia-zerezi");
  adicionarClasse(caixa, "transparencia-midia");
  gtk_widget_set_margin_top(caixa, 8);
  gtk_widget_set_margin_bottom(caixa, 6);
  gtk_box_pack_start(GTK_BOX(caixa), linha(midias::textoDaMidia("origem"), "transparencia-midia-origem"), FALSE, FALSE, 0);
  GtkWidget* qualidade = linha(midias::textoDaMidia("qualidade"));
  gtk_widget_set_margin_top(qualidade, 4);
  gtk_box_pack_start(GTK_BOX(caixa), qualidade, FALSE, FALSE, 0);
  if (ativa) {
    GtkWidget* fila = linha(midias::textoDaFila(segundosEstimados, posicaoNaFila));
    gtk_widget_set_name(fila, "midia-fila-real");
    gtk_widget_set_margin_top(fila, 6);
    gtk_box_pack_start(GTK_BOX(caixa), fila, FALSE, FALSE, 0);
  }
  GtkWidget* conta = linha(midias::textoDaMidia("conta"));
  gtk_widget_set_margin_top(conta, 6);
  gtk_box_pack_start(GTK_BOX(caixa), conta, FALSE, FALSE, 0);
  if (aoConectar) {
    GtkWidget* b = gtk_button_new_with_label(midias::textoDaMidia("conectar").c_str());
    gtk_button_set_image(GTK_BUTTON(b), gtk_image_new_from_icon_name("insert-link-symbolic", GTK_ICON_SIZE_BUTTON));
    gtk_button_set_always_show_image(GTK_BUTTON(b), TRUE);
    gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
    gtk_widget_set_halign(b, GTK_ALIGN_START);
    gtk_widget_set_name(b, "midia-conectar-ferramentas");
    auto* f = new std::function<void()>(std::move(aoConectar));
    g_signal_connect_data(b, "clicked", G_CALLBACK(+[](GtkButton*, gpointer d) { (*static_cast<std::function<void()>*>(d))(); }),
                          f, +[](gpointer d, GClosure*) { delete static_cast<std::function<void()>*>(d); },
                          GConnectFlags(0));
    gtk_box_pack_start(GTK_BOX(caixa), b, FALSE, FALSE, 0);
  }
  gtk_widget_show_all(caixa);
  return caixa;
}

} // namespace zerezi
