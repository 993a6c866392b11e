#pragma once
// One window holding, in a row, the widgets a test puts on screen.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "tests/comum/laco.hpp"

namespace identidade_apoio {

class NaJanela : public ::testing::Test {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }

  void SetUp() override {
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 20);
    gtk_container_add(GTK_CONTAINER(janela), caixa);
    gtk_widget_show_all(janela);
  }
  void TearDown() override {
    gtk_widget_destroy(janela);
    teste::esvaziar();
  }

  // `w` at the row's end, once it is mapped and laid out.
  GtkWidget* mostrar(GtkWidget* w) {
    gtk_box_pack_start(GTK_BOX(caixa), w, FALSE, FALSE, 0);
    gtk_widget_show(w);
    teste::esperarAte([&] { return gtk_widget_get_mapped(w) && gtk_widget_get_allocated_width(w) > 1; });
    teste::esvaziar();
    return w;
  }

  GtkWidget* janela = nullptr;
  GtkWidget* caixa = nullptr;
};

} // namespace identidade_apoio
