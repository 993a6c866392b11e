#pragma once
// A window with a column for message views, over an application state of its own.
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <chrono>

#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "ui/mensagem/message_view.hpp"

namespace teste {

struct JanelaComEstado : EstadoTeste {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    EstadoTeste::SetUp();
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 700, 500);
    caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(janela), caixa);
    gtk_widget_show_all(janela);
  }
  void TearDown() override {
    // A menu a test left open keeps the pointer grab the next test's menus need.
    GList* janelas = gtk_window_list_toplevels();
    for (GList* j = janelas; j; j = j->next) {
      GtkWidget* filho = gtk_bin_get_child(GTK_BIN(j->data));
      if (filho && GTK_IS_MENU(filho) && gtk_widget_get_mapped(filho)) gtk_menu_popdown(GTK_MENU(filho));
    }
    g_list_free(janelas);
    gtk_widget_destroy(janela);
    girar(std::chrono::milliseconds(10));
    EstadoTeste::TearDown();
  }
  GtkWidget* mostrarVista(const zerezi::EntradasDaMensagem& e) {
    GtkWidget* v = zerezi::MessageView(*estado, e);
    gtk_box_pack_start(GTK_BOX(caixa), v, FALSE, FALSE, 0);
    girar(std::chrono::milliseconds(5));
    return v;
  }

  GtkWidget* janela = nullptr;
  GtkWidget* caixa = nullptr;
};

} // namespace teste
