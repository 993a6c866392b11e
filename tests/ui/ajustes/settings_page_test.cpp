// The settings page's two forms, its menus and search, and how it opens
// sections and pages.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "app/estado/nucleo/familia.hpp"
#include "tests/ui/ajustes/janela_dos_ajustes.hpp"

using namespace zerezi;

namespace {

using Ajustes = teste::JanelaDosAjustes;

TEST_F(Ajustes, WideShowsTheSideMenuWithTheStartingSectionChosen) {
  abrir("provedores", 1200);
  ASSERT_TRUE(visivel("ajustes-menu-lateral"));
  EXPECT_FALSE(visivel("ajustes-menu-mobile"));
  EXPECT_FALSE(visivel("ajustes-barra")) << "the wide form has no bar of its own";
  EXPECT_TRUE(selecionado("ajustes-desktop-Provedores"));
  EXPECT_FALSE(selecionado("ajustes-desktop-Conta"));
  EXPECT_TRUE(visivel("ajustes-secao-Provedores"));

  clicar("ajustes-desktop-Aparência");
  EXPECT_TRUE(selecionado("ajustes-desktop-Aparência"));
  EXPECT_FALSE(selecionado("ajustes-desktop-Provedores"));
  EXPECT_TRUE(visivel("ajustes-secao-Aparência"));
  EXPECT_EQ(w("ajustes-secao-Provedores"), nullptr);
}

TEST_F(Ajustes, AnUnknownStartOpensNothingAndShowsTheFirstSection) {
  abrir("nada-disso", 1200);
  EXPECT_TRUE(visivel("ajustes-secao-Conta"));
  for (GtkWidget* b : teste::todos(pagina, [](GtkWidget* x) {
         return gtk_style_context_has_class(gtk_widget_get_style_context(x), "selecionado");
       }))
    ADD_FAILURE() << gtk_widget_get_name(b) << " is highlighted";
  EXPECT_EQ(pilha->quantidade(), 2u);
}

TEST_F(Ajustes, TheSearchFiltersBothMenusAndSaysWhenNothingMatches) {
  abrir("conta", 1200);
  buscar("  BANDEJA ");
  EXPECT_TRUE(visivel("ajustes-desktop-Janela"));
  EXPECT_FALSE(visivel("ajustes-desktop-Conta"));
  buscar("notificações");
  EXPECT_TRUE(visivel("ajustes-desktop-Notificações"));
  buscar("xyzzy");
  EXPECT_TRUE(visivel("ajustes-nada-encontrado"));
  buscar("");
  EXPECT_TRUE(visivel("ajustes-desktop-Conta"));
  EXPECT_TRUE(visivel("ajustes-desktop-Sobre"));
  EXPECT_FALSE(visivel("ajustes-nada-encontrado"));
}

TEST_F(Ajustes, NarrowGoesFromTheMenuToOneSectionAndBack) {
  abrir("conta", 500);
  ASSERT_TRUE(visivel("ajustes-menu-mobile"));
  EXPECT_FALSE(visivel("ajustes-voltar-ao-menu"));
  clicar("ajustes-mobile-Aparência");
  EXPECT_TRUE(visivel("ajustes-detalhe-mobile-Aparência"));
  EXPECT_FALSE(visivel("ajustes-menu-mobile"));
  ASSERT_TRUE(visivel("ajustes-voltar-ao-menu"));
  EXPECT_EQ(teste::textoDe(w("ajustes-titulo-da-barra")), "Aparência");
  clicar("ajustes-voltar-ao-menu");
  EXPECT_TRUE(visivel("ajustes-menu-mobile"));
  EXPECT_EQ(teste::textoDe(w("ajustes-titulo-da-barra")), "Ajustes");
  EXPECT_EQ(pilha->paginaAtual(), pagina) << "back in the section returns to the menu, not out";
}

TEST_F(Ajustes, NarrowStartsInsideTheSectionItWasOpenedAt) {
  abrir("provedores", 500);
  EXPECT_TRUE(visivel("ajustes-detalhe-mobile-Provedores"));
  EXPECT_TRUE(visivel("ajustes-voltar-ao-menu"));
}

TEST_F(Ajustes, TheGroupChipsNarrowTheMenuAndTheSearchStaysInside) {
  abrir("conta", 500);
  clicar("ajustes-grupo-IA");
  // The menu is rebuilt on an idle; a loaded machine may take longer than a spin.
  EXPECT_TRUE(teste::esperarAte([&] { return !visivel("ajustes-mobile-Conta"); }));
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w("ajustes-grupo-IA"))));
  EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w("ajustes-grupo-Todos"))));
  EXPECT_TRUE(visivel("ajustes-mobile-Provedores"));
  EXPECT_FALSE(visivel("ajustes-mobile-Conta"));
  buscar("bandeja");
  EXPECT_TRUE(visivel("ajustes-nada-encontrado")) << "\"Janela\" is not in the IA group";
  EXPECT_EQ(w("ajustes-grupo-Administração"), nullptr) << "only for administrators";
}

TEST_F(Ajustes, APageDestinationOpensInThePaneAndItsEndGoesBackToTheAccount) {
  abrir("uso", 1200);
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("uso_page"); }));
  EXPECT_EQ(pilha->paginaAtual(), pagina) << "inside the pane, not over the settings";
  EXPECT_TRUE(selecionado("ajustes-desktop-Uso e limites"));
  clicar("ajustes-painel-voltar");
  EXPECT_TRUE(teste::esperarAte([&] { return w("uso_page") == nullptr; }));
  EXPECT_TRUE(teste::esperarAte([&] { return selecionado("ajustes-desktop-Conta"); }));
}

TEST_F(Ajustes, AboutsDocumentsOpenOnTheirLegalPage) {
  abrir("conta", 1200);
  clicar("ajustes-desktop-Sobre");
  clicar("ajustes-documento-/termos/");
  ASSERT_TRUE(teste::esperarAte([&] { return w("legal-abrir") != nullptr || teste::achar(pilha->paginaAtual(), "legal-abrir"); }));
}

TEST_F(Ajustes, ChoosingAnotherDestinationPopsThePageWithoutUndoingTheChoice) {
  abrir("conta", 1200);
  clicar("ajustes-desktop-Uso e limites");
  ASSERT_TRUE(visivel("uso_page"));
  clicar("ajustes-desktop-Aparência");
  EXPECT_EQ(w("uso_page"), nullptr);
  EXPECT_TRUE(selecionado("ajustes-desktop-Aparência")) << "the popped page's end must not reset the choice";
  EXPECT_TRUE(visivel("ajustes-secao-Aparência"));
}

TEST_F(Ajustes, NarrowPushesAPageDestinationFullScreen) {
  abrir("uso", 500);
  ASSERT_TRUE(teste::esperarAte([&] { return pilha->paginaAtual() != pagina; }));
  EXPECT_STREQ(gtk_widget_get_name(pilha->paginaAtual()), "uso_page");
}

TEST_F(Ajustes, TheFormFollowsTheWindowWidthKeepingTheChosenSection) {
  abrir("conta", 1200);
  clicar("ajustes-desktop-Aparência");
  gtk_window_resize(GTK_WINDOW(janela), 500, 700);
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("ajustes-detalhe-mobile-Aparência"); }));
  EXPECT_FALSE(visivel("ajustes-menu-lateral"));
  gtk_window_resize(GTK_WINDOW(janela), 1200, 700);
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("ajustes-menu-lateral"); }));
  EXPECT_TRUE(selecionado("ajustes-desktop-Aparência"));
}

TEST_F(Ajustes, SignedOutRowsAreLeftOutOfTheMenu) {
  abrir("conta", 1200);
  EXPECT_EQ(w("ajustes-desktop-Meus avisos"), nullptr);
  EXPECT_NE(w("ajustes-desktop-Uso e limites"), nullptr);
  EXPECT_NE(w("ajustes-desktop-Janela"), nullptr);
  EXPECT_NE(w("ajustes-desktop-Dazudirs"), nullptr) << "the companion settings are this computer's too";
}

TEST_F(Ajustes, AFloatingWindowHasNoWindowRowNorSection) {
  Bandeja::instance().encerrar = nullptr;
  abrir("janela", 1200);
  EXPECT_EQ(w("ajustes-desktop-Janela"), nullptr);
  EXPECT_EQ(w("ajustes-secao-Janela"), nullptr);
  EXPECT_TRUE(visivel("ajustes-secao-Conta")) << "a destination that is not there falls back to the first";
}

} // namespace

namespace {

TEST_F(Ajustes, OutsideTheLayoutAreaTheWideFormHasTheRailWhoseHomeClosesTheSettings) {
  abrir("conta", 1200);
  ASSERT_TRUE(visivel("zerezi-trilho-desktop"));
  clicar("trilho-inicio");
  EXPECT_NE(pilha->paginaAtual(), pagina);
  EXPECT_EQ(pilha->quantidade(), 1u);
}

TEST_F(Ajustes, TheNarrowFormHasNoRail) {
  abrir("conta", 500);
  EXPECT_FALSE(visivel("zerezi-trilho-desktop"));
}

// Every section of the wide form, and the narrow menu with one section, in
// Portuguese and in English.
TEST_F(Ajustes, EveryControlIsNamedInTheInterfacesLanguage) {
  teste::NomesNosIdiomas nomes;
  for (const char* idioma : {"pt", "en"}) {
    SCOPED_TRACE(idioma);
    teste::NoIdioma no(idioma);
    abrir("conta", 1200);
    std::vector<std::string> menu;
    for (GtkWidget* b : teste::todos(w("ajustes-menu-lateral"), [](GtkWidget* x) { return GTK_IS_BUTTON(x); }))
      if (std::string n = gtk_widget_get_name(b); n.starts_with("ajustes-desktop-")) menu.push_back(n);
    int secoes = 0;
    for (const std::string& n : menu) {
      SCOPED_TRACE(n);
      clicar(n);
      // A page destination is another page's walk; a section shows here.
      if (!visivel("ajustes-secao-" + n.substr(std::string("ajustes-desktop-").size()))) continue;
      ++secoes;
      EXPECT_EQ(nomes.malNomeados(pilha->widget()), std::vector<std::string>{});
    }
    EXPECT_GE(secoes, 6) << "Conta, Provedores, Conversa, Código, Aparência, Sobre...";
    fechar();
    abrir("provedores", 500);
    EXPECT_EQ(nomes.malNomeados(pilha->widget()), std::vector<std::string>{});
    fechar();
  }
}

} // namespace
