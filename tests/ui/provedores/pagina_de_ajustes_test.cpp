// The settings page adds a provider through the picker and the editor, and
// opens the editor of a listed one from its card.
#include "ui/provedores/publico/pagina_de_ajustes.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <string>

#include "app/estado/familias/provedores.hpp"
#include "base/fluxo.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/provider_profile.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/navegador/pilha_de_paginas.hpp"
#include "ui/settings_page/publico/settings_page.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
using teste::achar;
using teste::janelaChamada;

namespace {

struct PaginaDeAjustes : teste::EstadoTeste {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    teste::EstadoTeste::SetUp();
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    pilha = std::make_unique<PilhaDePaginas>();
    gtk_container_add(GTK_CONTAINER(janela), pilha->widget());
    Navegador::definirRaiz(pilha.get());
    pilha->empilhar(gtk_label_new("chat"));
    pilha->empilhar(SettingsPage(*estado, "provedores"));
    gtk_widget_show_all(janela);
  }
  void TearDown() override {
    if (GtkWidget* p = janelaChamada("escolha_de_provedor")) gtk_widget_destroy(p);
    Navegador::definirRaiz(nullptr);
    pilha.reset();
    gtk_widget_destroy(janela);
    teste::girar(50ms);
    teste::EstadoTeste::TearDown();
  }
  std::string topo() { return gtk_widget_get_name(pilha->paginaAtual()); }
  void clicar(GtkWidget* raiz, const std::string& nome) {
    GtkWidget* b = achar(raiz, nome);
    ASSERT_NE(b, nullptr) << nome;
    gtk_button_clicked(GTK_BUTTON(b));
  }

  GtkWidget* janela = nullptr;
  std::unique_ptr<PilhaDePaginas> pilha;
};

TEST_F(PaginaDeAjustes, AddingAProviderOpensTheEditorOfThePresetChosen) {
  clicar(pilha->paginaAtual(), "ajustes-adicionar-provedor");
  GtkWidget* seletor = janelaChamada("escolha_de_provedor");
  ASSERT_NE(seletor, nullptr);
  clicar(seletor, "preset-openai");
  ASSERT_EQ(topo(), "pagina_provedor_novo");
  EXPECT_EQ(gtk_entry_get_text(GTK_ENTRY(achar(pilha->paginaAtual(), "provedor-url"))),
            std::string("https://api.openai.com/v1"));
}

TEST_F(PaginaDeAjustes, AListedProviderIsEditedFromItsCardAndSavingComesBack) {
  ProviderProfile p("p1");
  p.name = "Antigo";
  p.baseUrl = "http://127.0.0.1:9/v1";
  base::rodar(provedoresEMotores(*estado).saveProvider(p, std::string("sk-1")));
  clicar(pilha->paginaAtual(), "provedor-configurar-p1");
  ASSERT_EQ(topo(), "pagina_provedor");
  GtkWidget* editor = pilha->paginaAtual();
  gtk_entry_set_text(GTK_ENTRY(achar(editor, "provedor-nome")), "Novo nome");
  clicar(editor, "provedor-salvar");
  ASSERT_TRUE(teste::esperarAte([&] { return topo() == "pagina_ajustes"; }));
  ASSERT_EQ(provedoresEMotores(*estado).providers.size(), 1u);
  EXPECT_EQ(provedoresEMotores(*estado).providers[0].name, "Novo nome");
  EXPECT_EQ(base::rodar(provedoresEMotores(*estado).keyOf("p1")), "sk-1")
      << "the key read into the field is saved as it was";
}

} // namespace
