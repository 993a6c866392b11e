#pragma once
// A window over a private application state for the rail's screens.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <string>

#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/ouvivel.hpp"
#include "sync/zu_registros.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/vista/widgets.hpp"

namespace teste {

struct TelaDoTrilho : EstadoTeste {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    EstadoTeste::SetUp();
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 900, 700);
  }
  void TearDown() override {
    gtk_widget_destroy(janela);
    girar(std::chrono::milliseconds(20));
    EstadoTeste::TearDown();
  }
  void mostrar(GtkWidget* w) {
    gtk_container_add(GTK_CONTAINER(janela), w);
    gtk_widget_show_all(janela);
    girar(std::chrono::milliseconds(40));
  }
  GtkWidget* w(const std::string& nome) { return achar(janela, nome); }
  bool visivel(const std::string& nome) {
    GtkWidget* x = w(nome);
    return x && gtk_widget_is_visible(x);
  }
  static std::string dica(GtkWidget* x) {
    gchar* d = x ? gtk_widget_get_tooltip_text(x) : nullptr;
    std::string r = d ? d : "";
    g_free(d);
    return r;
  }
  static std::string nomeAcessivel(GtkWidget* x) {
    const char* n = x ? atk_object_get_name(gtk_widget_get_accessible(x)) : nullptr;
    return n ? n : "";
  }
  void entrarComo(const std::string& nome, const std::string& papel) {
    zerezi::ZuAccount c;
    c.id = "u1";
    c.nome = nome;
    c.papel = papel;
    c.role = papel.empty() ? "user" : papel;
    sincronizacaoDaConta(*estado).conta = c;
    nucleo(*estado).notifyListeners();
    girar(std::chrono::milliseconds(20));
  }

  GtkWidget* janela = nullptr;
};

} // namespace teste
