#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/comum/laco.hpp"
#include "tests/comum/linhas_do_log.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/navegador/pilha_de_paginas.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
using teste::achar;

namespace {

struct Avisos : ::testing::Test {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    navegador = std::make_unique<PilhaDePaginas>();
    gtk_container_add(GTK_CONTAINER(janela), navegador->widget());
    pagina = gtk_label_new("pagina");
    navegador->empilhar(pagina);
    gtk_widget_show_all(janela);
    Navegador::definirRaiz(navegador.get());
  }
  void TearDown() override {
    FaixasDoTopo::instalar({});
    navegador.reset();
    gtk_widget_destroy(janela);
  }
  std::vector<GtkWidget*> avisos() {
    return teste::todos(janela, [](GtkWidget* w) { return std::string("aviso_no_topo") == gtk_widget_get_name(w); });
  }

  GtkWidget* janela = nullptr;
  GtkWidget* pagina = nullptr;
  std::unique_ptr<PilhaDePaginas> navegador;
};

} // namespace

TEST_F(Avisos, ANoticeAppearsOnTheRootOverlayAndExpires) {
  avisarNoTopo(AvisoNoTopo{.texto = "Salvo", .duracao = 80ms});
  ASSERT_EQ(avisos().size(), 1u);
  EXPECT_EQ(teste::textoDe(achar(janela, "aviso_texto")), "Salvo");
  EXPECT_TRUE(gtk_revealer_get_reveal_child(GTK_REVEALER(avisos()[0])));
  EXPECT_EQ(gtk_widget_get_parent(gtk_widget_get_parent(avisos()[0])), navegador->sobreposicao());

  avisarNoTopo(AvisoNoTopo{.texto = "Outro", .duracao = 2000ms});
  EXPECT_EQ(avisos().size(), 2u) << "notices stack";
  ASSERT_TRUE(teste::esperarAte([&] { return avisos().size() == 1; }, 2000ms));
  EXPECT_EQ(teste::textoDe(achar(janela, "aviso_texto")), "Outro");
}

TEST_F(Avisos, APersistentNoticeStaysUntilClosedAndAnActionRunsOnce) {
  avisarNoTopo(AvisoNoTopo{.texto = "Fixo", .duracao = 20ms, .persistente = true});
  teste::girar(120ms);
  ASSERT_EQ(avisos().size(), 1u);
  gtk_button_clicked(GTK_BUTTON(achar(janela, "faixa-do-topo-fechar")));
  ASSERT_TRUE(teste::esperarAte([&] { return avisos().empty(); }, 2000ms));

  int vezes = 0;
  avisarNoTopo(AvisoNoTopo{.texto = "Desfazer?", .rotuloDaAcao = "Desfazer", .acao = [&] { ++vezes; }});
  GtkWidget* acao = achar(janela, "faixa-do-topo-acao");
  ASSERT_NE(acao, nullptr);
  gtk_button_clicked(GTK_BUTTON(acao));
  EXPECT_EQ(vezes, 1);
  ASSERT_TRUE(teste::esperarAte([&] { return avisos().empty(); }, 2000ms));
}

TEST_F(Avisos, TheInstalledProviderWinsAndNoOverlayDropsTheNotice) {
  GtkWidget* outra = gtk_overlay_new();
  g_object_ref_sink(outra);
  FaixasDoTopo::instalar([outra] { return outra; });
  avisarNoTopo(AvisoNoTopo{.texto = "Lá", .duracao = 5000ms});
  EXPECT_TRUE(avisos().empty());
  EXPECT_NE(achar(outra, "aviso_no_topo"), nullptr);

  // From a screen: the provider first, else the overlay around the screen.
  FaixasDoTopo::instalar({});
  EXPECT_EQ(gtk_widget_get_parent(gtk_widget_get_parent(avisarNoTopo(pagina, AvisoNoTopo{.texto = "Aqui", .duracao = 5000ms}))),
            navegador->sobreposicao());

  EXPECT_EQ(avisos().size(), 2u) << "the notices listed move with the stack";
  Navegador::definirRaiz(nullptr);
  avisarNoTopo(AvisoNoTopo{.texto = "Ninguém"}); // no overlay given: where the stack stands
  EXPECT_EQ(avisos().size(), 3u);
  gtk_widget_destroy(outra);
  g_object_unref(outra);
}

// A modal panel covers the window's notices, so a screen in one shows its
// own; the next notice of the window goes back to the window.
TEST_F(Avisos, AScreenInAModalPanelShowsItsNoticeInThePanel) {
  GtkWidget* painel = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_modal(GTK_WINDOW(painel), TRUE);
  gtk_window_set_transient_for(GTK_WINDOW(painel), GTK_WINDOW(janela));
  GtkWidget* sobre = gtk_overlay_new();
  GtkWidget* tela = gtk_label_new("ficha");
  gtk_container_add(GTK_CONTAINER(sobre), tela);
  gtk_container_add(GTK_CONTAINER(painel), sobre);
  gtk_widget_show_all(painel);
  FaixasDoTopo::instalar([this] { return navegador->sobreposicao(); });
  ASSERT_NE(avisarNoTopo(tela, AvisoNoTopo{.texto = "Feito", .duracao = 5000ms}), nullptr);
  EXPECT_NE(achar(painel, "aviso_no_topo"), nullptr);
  EXPECT_TRUE(avisos().empty());

  // Not modal: the app's overlay, as for any screen.
  gtk_window_set_modal(GTK_WINDOW(painel), FALSE);
  avisarNoTopo(tela, AvisoNoTopo{.texto = "De novo", .duracao = 5000ms});
  EXPECT_FALSE(avisos().empty());
  gtk_widget_destroy(painel);
  avisarNoTopo(AvisoNoTopo{.texto = "Depois", .duracao = 5000ms});
  EXPECT_FALSE(avisos().empty());
}

TEST_F(Avisos, ANoticeWhoseWindowGoesLeavesNoTimerBehind) {
  avisarNoTopo(AvisoNoTopo{.texto = "Some", .duracao = 30ms});
  ASSERT_EQ(avisos().size(), 1u);
  GtkWidget* aviso = avisos()[0];
  g_object_add_weak_pointer(G_OBJECT(aviso), reinterpret_cast<gpointer*>(&aviso));
  std::optional<teste::LinhasDoLog> log;
  log.emplace();

  navegador.reset();
  gtk_widget_destroy(janela);
  janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  EXPECT_EQ(aviso, nullptr) << "the notice, and with it its timer, went with the window";
  teste::girar(80ms); // a timer left behind would fire on the freed notice here
  const std::vector<std::string> mensagens = log->linhas();
  log.reset();
  if (aviso) g_object_remove_weak_pointer(G_OBJECT(aviso), reinterpret_cast<gpointer*>(&aviso));
  EXPECT_EQ(mensagens, std::vector<std::string>{});
}
