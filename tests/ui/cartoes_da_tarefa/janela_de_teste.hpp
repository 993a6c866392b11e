#pragma once
// A window with an overlay (where top notices land) and a box for the
// widgets under test.
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/memoria_projeto/estado_das_sanfonas.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/avisos_na_tela/faixa_do_topo.hpp"

namespace teste {

struct JanelaDosCartoes : ::testing::Test {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    zerezi::EstadoDasSanfonas::instance().limpar();
    // The notices are listed for the process: one an earlier test raised and
    // that has not expired yet would be drawn in this window too and counted.
    auto& faixas = zerezi::FaixasDoTopo::instance();
    for (const auto& aviso : std::vector(faixas.avisos())) faixas.dispensar(aviso.get());
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 700, 500);
    GtkWidget* sobreposicao = gtk_overlay_new();
    caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(sobreposicao), caixa);
    gtk_container_add(GTK_CONTAINER(janela), sobreposicao);
    gtk_widget_show_all(janela);
  }
  void TearDown() override {
    if (GtkWidget* d = dialogo()) gtk_widget_destroy(d);
    gtk_widget_destroy(janela);
    girar(std::chrono::milliseconds(10));
  }
  GtkWidget* por(GtkWidget* w) {
    gtk_box_pack_start(GTK_BOX(caixa), w, FALSE, FALSE, 0);
    girar(std::chrono::milliseconds(2));
    return w;
  }
  void clicar(GtkWidget* raiz, const std::string& nome) {
    GtkWidget* b = achar(raiz, nome);
    ASSERT_NE(b, nullptr) << nome;
    gtk_button_clicked(GTK_BUTTON(b));
    girar(std::chrono::milliseconds(2));
  }
  // The dialog shown now, if any.
  static GtkWidget* dialogo() {
    for (const char* nome : {"confirmar-desfazer", "confirmar-cancelamento", "diario-da-execucao"})
      if (GtkWidget* d = janelaChamada(nome); d && gtk_widget_get_visible(d)) return d;
    return nullptr;
  }
  std::vector<std::string> avisos() const {
    std::vector<std::string> r;
    for (GtkWidget* w : todos(janela, [](GtkWidget* w) { return std::string("aviso_texto") == gtk_widget_get_name(w); }))
      r.push_back(textoDe(w));
    return r;
  }

  GtkWidget* janela = nullptr;
  GtkWidget* caixa = nullptr;
};

} // namespace teste
