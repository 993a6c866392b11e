#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/projetos/projetos.hpp"
#include "tests/comum/laco.hpp"
#include "ui/atalhos_compositor_view/menu_de_atalhos.hpp"
#include "ui/entrada_desktop/entrada_com_mencoes.hpp"
#include "ui/entrada_desktop/entrada_desktop.hpp"
#include "ui/entrada_desktop/no_de_foco.hpp"

using namespace zerezi;
using namespace std::chrono_literals;

TEST(NoDeFoco, EachHandlerGoesInFrontAndLeavingInAnyOrderRestoresTheChain) {
  NoDeFoco no;
  std::vector<std::string> vistos;
  auto tratador = [&](std::string nome, bool toma) {
    return [&vistos, nome, toma](const GdkEventKey*) {
      vistos.push_back(nome);
      return toma;
    };
  };
  const auto base = no.instalar(tratador("base", false));
  for (bool menuPrimeiro : {true, false}) {
    SCOPED_TRACE(menuPrimeiro ? "menu leaves first" : "paste leaves first");
    const auto colar = no.instalar(tratador("colar", false));
    const auto menu = no.instalar(tratador("menu", false));
    EXPECT_EQ(no.atual(), menu);
    vistos.clear();
    EXPECT_FALSE(no.tratar(nullptr));
    EXPECT_EQ(vistos, (std::vector<std::string>{"menu", "colar", "base"}));
    no.retirar(menuPrimeiro ? menu : colar);
    no.retirar(menuPrimeiro ? colar : menu);
    EXPECT_EQ(no.ordem(), std::vector<NoDeFoco::Id>{base});
  }
  // A handler that takes the key stops the chain; one retired mid-key is skipped.
  NoDeFoco::Id depois = 0;
  const auto toma = no.instalar([&](const GdkEventKey*) {
    vistos.push_back("toma");
    no.retirar(depois);
    return true;
  });
  depois = no.instalar(tratador("antes", false));
  vistos.clear();
  EXPECT_TRUE(no.tratar(nullptr));
  EXPECT_EQ(vistos, (std::vector<std::string>{"antes", "toma"}));
  no.retirar(toma);
  no.retirar(12345);
  EXPECT_EQ(no.ordem(), std::vector<NoDeFoco::Id>{base});
}

TEST(NoDeFoco, TheMenuGoesInFrontOfThePasteWrapperAndBothLeaveTheFieldAsItWas) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  for (bool menuPrimeiro : {true, false}) {
    SCOPED_TRACE(menuPrimeiro ? "menu goes first" : "wrapper goes first");
    GtkWidget* janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    GtkWidget* campo = gtk_text_view_new();
    NoDeFoco& no = NoDeFoco::de(campo);
    const auto inicial = no.instalar([](const GdkEventKey*) { return false; });
    EntradaComMencoes entrada;
    // As the compose box builds them: the menu first, then the wrapper around it.
    MenuDeAtalhos* menu = MenuDeAtalhos::criar(CamposDoMenuDeAtalhos{.controller = entrada, .foco = campo});
    gtk_box_pack_start(GTK_BOX(coluna), menu->widget(), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(coluna), campo, TRUE, TRUE, 0);
    GtkWidget* embrulho = EntradaDesktop(CamposDaEntradaDesktop{.foco = campo, .child = coluna});
    gtk_container_add(GTK_CONTAINER(janela), embrulho);
    EXPECT_EQ(menu->gancho(), 0u) << "not started before it is on screen";
    gtk_widget_show_all(janela);
    teste::girar(30ms);
    const auto ordem = no.ordem();
    ASSERT_EQ(ordem.size(), 3u);
    EXPECT_EQ(ordem.front(), menu->gancho()) << "the menu sees keys first";
    EXPECT_EQ(ordem.back(), inicial);

    // Taken out of their places, keeping the field.
    if (menuPrimeiro) {
      gtk_widget_destroy(menu->widget());
      EXPECT_EQ(no.ordem().size(), 2u);
      g_object_ref(campo);
      gtk_container_remove(GTK_CONTAINER(coluna), campo);
      gtk_widget_destroy(janela);
    } else {
      g_object_ref(campo);
      gtk_container_remove(GTK_CONTAINER(coluna), campo);
      g_object_ref(coluna);
      gtk_container_remove(GTK_CONTAINER(embrulho), coluna);
      gtk_widget_destroy(janela);
      EXPECT_EQ(no.ordem().size(), 2u) << "the wrapper's link went, the menu's stays";
      gtk_widget_destroy(coluna);
      g_object_unref(coluna);
    }
    teste::girar(20ms);
    EXPECT_EQ(no.ordem(), std::vector<NoDeFoco::Id>{inicial});
    gtk_widget_destroy(campo);
    g_object_unref(campo);
  }
}
