#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "tests/ui/vista/widgets.hpp"
#include "ui/mensagem/paineis_recolhiveis.hpp"

using namespace zerezi;
using teste::achar;

namespace {

TEST(PaineisRecolhiveis, AbremEFechamCadaUmPorSi) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display";
  GtkWidget* janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_add(GTK_CONTAINER(janela), caixa);
  GtkWidget* a = PainelDoRaciocinio("primeiro");
  GtkWidget* b = PainelDoRaciocinio("segundo");
  GtkWidget* r = PainelDoResumo("o que houve antes");
  for (GtkWidget* p : {a, b, r}) gtk_box_pack_start(GTK_BOX(caixa), p, FALSE, FALSE, 0);
  gtk_widget_show_all(janela);

  GtkWidget* textoA = achar(a, "texto-do-raciocinio");
  GtkWidget* textoB = achar(b, "texto-do-raciocinio");
  EXPECT_FALSE(gtk_widget_get_visible(textoA));
  gtk_button_clicked(GTK_BUTTON(achar(a, "cabecalho-do-raciocinio")));
  EXPECT_TRUE(gtk_widget_get_visible(textoA));
  EXPECT_FALSE(gtk_widget_get_visible(textoB));
  gtk_button_clicked(GTK_BUTTON(achar(a, "cabecalho-do-raciocinio")));
  EXPECT_FALSE(gtk_widget_get_visible(textoA));

  GtkWidget* resumo = achar(r, "texto-do-resumo");
  EXPECT_FALSE(gtk_widget_get_visible(resumo));
  gtk_button_clicked(GTK_BUTTON(achar(r, "cabecalho-do-resumo")));
  EXPECT_TRUE(gtk_widget_get_visible(resumo));
  EXPECT_TRUE(gtk_label_get_selectable(GTK_LABEL(resumo)));
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(resumo)), "o que houve antes");
  gtk_widget_destroy(janela);
}

} // namespace
