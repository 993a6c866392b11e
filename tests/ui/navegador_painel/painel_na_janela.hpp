#pragma once
// A browser panel of one conversation shown in a window of its own, for the
// panel's screen tests.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>

#include "core/ferramentas/navegacao/navegadores.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/navegador_painel/motor_webkit.hpp"
#include "ui/navegador_painel/navegador_painel.hpp"

namespace teste {

struct PainelNaJanela : ::testing::Test {
  explicit PainelNaJanela(std::string c) : conversa(std::move(c)) {}
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 900, 700);
    painel = zerezi::NavegadorPainel(conversa);
    gtk_container_add(GTK_CONTAINER(janela), painel);
    gtk_widget_show_all(janela);
  }
  void TearDown() override {
    if (janela) gtk_widget_destroy(janela);
    zerezi::Navegadores::instance().descartar(conversa);
  }
  zerezi::SessaoDeNavegador& sessao() { return zerezi::Navegadores::instance().de(conversa); }
  bool temMotor() { return dynamic_cast<zerezi::MotorWebKit*>(sessao().ativa().motor.get()) != nullptr; }
  std::string erro() {
    GtkWidget* e = achar(painel, "navegador-painel-erro");
    return e ? textoDe(e) : "";
  }

  std::string conversa;
  GtkWidget* janela = nullptr;
  GtkWidget* painel = nullptr;
};

} // namespace teste
