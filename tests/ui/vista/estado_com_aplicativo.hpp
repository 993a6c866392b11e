#pragma once
// An AppState over a private folder and a test application to show pages in,
// at a system scale of 1 so that sizes read as they are set.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <memory>

#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/raiz/varnoque_ze_rav.hpp"

namespace teste {

struct EstadoComAplicativo : EstadoTeste {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    EstadoTeste::SetUp();
    zerezi::VarnoqueZeRav::definirEscalaDoSistema(1.0);
    app = std::make_unique<AplicativoDeTeste>();
  }
  // The application's widgets go before the state they may still read.
  void TearDown() override {
    app.reset();
    girar(std::chrono::milliseconds(10));
    EstadoTeste::TearDown();
  }
  std::unique_ptr<AplicativoDeTeste> app;
};

} // namespace teste
