// The providers, conversation and code sections: the rows that open the
// pairing page and Worktrees, and the switches that save and redraw.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <memory>
#include <string>

#include "app/estado/app_state.hpp"
#include "data/preferencias/store.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/navegador/pilha_de_paginas.hpp"
#include "ui/pareamento_page/pareamento_page.hpp"
#include "ui/settings_page/publico/settings_page.hpp"
#include "ui/worktrees_page/worktrees_page.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
using teste::achar;

namespace {

struct SecoesDaIa : teste::EstadoTeste {
  static void SetUpTestSuite() {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display";
    instalarPaginaDePareamento();
    instalarPaginaDeWorktrees();
  }
  void SetUp() override { teste::EstadoTeste::SetUp(); }
  void TearDown() override {
    if (janela) gtk_widget_destroy(janela);
    Navegador::definirRaiz(nullptr);
    pilha.reset();
    teste::girar(50ms);
    teste::EstadoTeste::TearDown();
  }
  void abrir(const char* destino) {
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 1200, 900);
    pilha = std::make_unique<PilhaDePaginas>();
    gtk_container_add(GTK_CONTAINER(janela), pilha->widget());
    Navegador::definirRaiz(pilha.get());
    pilha->empilhar(gtk_label_new("chat"));
    pilha->empilhar(SettingsPage(*estado, destino));
    gtk_widget_show_all(janela);
  }
  GtkWidget* w(const char* nome) { return achar(janela, nome); }

  GtkWidget* janela = nullptr;
  std::unique_ptr<PilhaDePaginas> pilha;
};

TEST_F(SecoesDaIa, TheRowsOfTheProvidersAndCodeSectionsOpenTheirPages) {
  struct Caso {
    const char* destino;
    const char* linha;
    const char* pagina;
  };
  for (const Caso& c : {Caso{"provedores", "ajustes-passar-provedor", "pareamento_page"},
                        Caso{"codigo", "ajustes-worktrees", "worktrees-titulo"}}) {
    SCOPED_TRACE(c.linha);
    abrir(c.destino);
    ASSERT_TRUE(teste::esperarAte([&] { return w(c.linha) != nullptr; }));
    gtk_button_clicked(GTK_BUTTON(w(c.linha)));
    EXPECT_TRUE(teste::esperarAte([&] { return w(c.pagina) != nullptr; }));
    gtk_widget_destroy(janela);
    janela = nullptr;
    teste::girar(20ms);
  }
}

TEST_F(SecoesDaIa, AddingAndPassingShareOneBoxAndTheAddRowIsNotAButtonBesideIt) {
  abrir("provedores");
  ASSERT_TRUE(teste::esperarAte([&] { return w("ajustes-adicionar-e-passar") != nullptr; }));
  GtkWidget* caixa = w("ajustes-adicionar-e-passar");
  EXPECT_NE(achar(caixa, "ajustes-adicionar-provedor"), nullptr);
  EXPECT_NE(achar(caixa, "ajustes-passar-provedor"), nullptr);
  EXPECT_EQ(achar(w("ajustes-provedores"), "ajustes-adicionar-provedor"), nullptr);
}

TEST_F(SecoesDaIa, TurningEnterOffSavesItAndTheSubtitleSaysHowToSend) {
  abrir("conversa");
  ASSERT_TRUE(teste::esperarAte([&] { return w("ajustes-enter-envia") != nullptr; }));
  EXPECT_TRUE(estado->store.sendOnEnter());
  auto subtitulo = [&] {
    GtkWidget* linha = gtk_widget_get_parent(w("ajustes-enter-envia"));
    GtkWidget* s = linha ? achar(linha, "ajustes-subtitulo") : nullptr;
    return s ? std::string(gtk_label_get_text(GTK_LABEL(s))) : std::string();
  };
  EXPECT_EQ(subtitulo(), "Shift + Enter cria uma nova linha.");
  gtk_switch_set_active(GTK_SWITCH(w("ajustes-enter-envia")), FALSE);
  ASSERT_TRUE(teste::esperarAte([&] { return !estado->store.sendOnEnter(); }));
  EXPECT_TRUE(teste::esperarAte([&] { return w("ajustes-enter-envia") && subtitulo() == "Ctrl + Enter envia; Enter cria uma nova linha."; }));
}

} // namespace
