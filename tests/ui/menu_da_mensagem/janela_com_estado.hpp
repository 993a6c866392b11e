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
