// Secondary screens in the layout area over the chat, or pushed as pages.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <memory>

#include "novidades/tela.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/navegador/pilha_de_paginas.hpp"
#include "ui/pecas/miolo.hpp"
#include "ui/tela_no_layout/tela_no_layout.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
using teste::achar;

namespace {

struct TelasNoLayoutTeste : ::testing::Test {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    navegador = std::make_unique<PilhaDePaginas>();
    Navegador::definirRaiz(navegador.get());
    gtk_container_add(GTK_CONTAINER(janela), navegador->widget());
    chat = gtk_label_new("chat");
    gtk_widget_set_name(chat, "o-chat");
    navegador->empilhar(HospedeDasTelas(chat));
    gtk_widget_show_all(janela);
    ouvinte = t().adicionarOuvinte([this] { ++avisos; });
  }
  void TearDown() override {
    t().removerOuvinte(ouvinte);
    TelasNoLayout::fechar();
    navegador.reset();
    gtk_widget_destroy(janela);
    EXPECT_FALSE(t().hospedaTelas()) << "the host going stops hosting";
  }
  static TelasNoLayout& t() { return TelasNoLayout::instance(); }
  static std::function<GtkWidget*()> tela(const char* nome) {
    return [nome] {
      GtkWidget* l = gtk_label_new(nome);
      g_object_set_data(G_OBJECT(l), "texto", const_cast<char*>(nome));
      return l;
    };
  }
  GtkWidget* areaNaTela() { return achar(janela, "area-tela-" + std::to_string(t().contador())); }

  GtkWidget* janela = nullptr;
  GtkWidget* chat = nullptr;
  std::unique_ptr<PilhaDePaginas> navegador;
  base::Ouvivel::Id ouvinte = 0;
  int avisos = 0;
};

} // namespace

TEST(LarguraDaTela, ColumnsAndWideFromTheWidth) {
  struct Caso {
    double largura;
    int colunas;
    bool largo;
  } casos[] = {{0, 1, false}, {899.9, 1, false}, {900, 2, true}, {1499.9, 2, true}, {1500, 3, true}, {4000, 3, true}};
  for (const auto& c : casos) {
    EXPECT_EQ(tela::colunas(c.largura), c.colunas) << c.largura;
    EXPECT_EQ(tela::ehLargo(c.largura), c.largo) << c.largura;
  }
}

TEST_F(TelasNoLayoutTeste, NothingOpenBackAndCloseDoNothing) {
  EXPECT_FALSE(TelasNoLayout::voltar());
  TelasNoLayout::fechar();
  EXPECT_EQ(avisos, 0);
  TelasNoLayout::abrir({"a", tela("A"), std::nullopt});
  avisos = 0;
  TelasNoLayout::fechar();
  TelasNoLayout::fechar();
  EXPECT_EQ(avisos, 1) << "closing twice tells once";
}

TEST_F(TelasNoLayoutTeste, HostedTheScreenOpensOverTheChatWhichStaysAlive) {
  t().definirHospedaTelas(true);
  navegador->empilhar(gtk_label_new("um diálogo por cima"));
  bool terminou = false;
  const int antes = t().contador();
  abrirTela("arquivadas", tela("Arquivadas"), *navegador, DestinoDoTrilho::inicio, [&] { terminou = true; });
  EXPECT_TRUE(terminou) << "completes at once in the area";
  EXPECT_EQ(navegador->quantidade(), 1u) << "pages over the chat went";
  ASSERT_TRUE(t().atual());
  EXPECT_EQ(t().atual()->id, "arquivadas");
  EXPECT_EQ(t().contador(), antes + 1);
  EXPECT_TRUE(TelasNoLayout::emUso());

  GtkWidget* area = areaNaTela();
  ASSERT_NE(area, nullptr);
  GtkWidget* conteudo = achar(area, "tela-no-layout-arquivadas");
  ASSERT_NE(conteudo, nullptr);
  EXPECT_TRUE(DentroDoLayout::de(conteudo));
  EXPECT_FALSE(DentroDoLayout::de(chat));
  EXPECT_EQ(navegadorDe(conteudo), t().navegadorDaArea());
  EXPECT_EQ(navegadorDe(chat), navegador.get());
  EXPECT_TRUE(gtk_widget_get_realized(chat)) << "the chat is kept underneath";

  // Another screen replaces it with a fresh area.
  abrirTela("ajustes", tela("Ajustes"), *navegador, DestinoDoTrilho::ajustes);
  EXPECT_EQ(achar(janela, "tela-no-layout-arquivadas"), nullptr);
  EXPECT_NE(achar(areaNaTela(), "tela-no-layout-ajustes"), nullptr);
  EXPECT_EQ(t().atual()->destino, DestinoDoTrilho::ajustes);
  TelasNoLayout::fechar();
  EXPECT_EQ(achar(janela, "tela-no-layout-ajustes"), nullptr);
  EXPECT_EQ(t().navegadorDaArea(), nullptr);
}

TEST_F(TelasNoLayoutTeste, BackGoesThroughTheScreensOwnPagesThenClosesAfterTheFrame) {
  t().definirHospedaTelas(true);
  abrirTela("ajustes", tela("Ajustes"), *navegador, DestinoDoTrilho::ajustes);
  GtkWidget* conteudo = achar(janela, "tela-no-layout-ajustes");
  Navegador* daArea = navegadorDe(conteudo);
  ASSERT_NE(daArea, nullptr);
  GtkWidget* dentro = gtk_label_new("detalhe");
  gtk_widget_set_name(dentro, "detalhe");
  daArea->empilhar(dentro);

  EXPECT_TRUE(TelasNoLayout::voltar());
  EXPECT_EQ(achar(janela, "detalhe"), nullptr);
  EXPECT_TRUE(TelasNoLayout::emUso());
  EXPECT_TRUE(TelasNoLayout::voltar()) << "pops the screen's route";
  EXPECT_TRUE(TelasNoLayout::emUso()) << "closes only after the frame";
  ASSERT_TRUE(teste::esperarAte([] { return !TelasNoLayout::emUso(); }, 2000ms));
  EXPECT_EQ(areaNaTela(), nullptr);
  EXPECT_FALSE(TelasNoLayout::voltar());
}

TEST_F(TelasNoLayoutTeste, AScreenOpenedRightAfterTheOldOneLeftIsNotClosedByIt) {
  t().definirHospedaTelas(true);
  abrirTela("a", tela("A"), *navegador, DestinoDoTrilho::inicio);
  TelasNoLayout::voltar(); // A back to its background; its close is queued
  abrirTela("b", tela("B"), *navegador, DestinoDoTrilho::inicio);
  teste::girar(100ms);
  ASSERT_TRUE(t().atual());
  EXPECT_EQ(t().atual()->id, "b");
  EXPECT_NE(achar(janela, "tela-no-layout-b"), nullptr);
}

TEST_F(TelasNoLayoutTeste, NotHostedTheScreenIsAPageThatCompletesWhenPopped) {
  bool terminou = false;
  abrirTela("ajustes", tela("Ajustes"), *navegador, DestinoDoTrilho::ajustes, [&] { terminou = true; });
  EXPECT_FALSE(TelasNoLayout::emUso());
  EXPECT_EQ(navegador->quantidade(), 2u);
  abrirTela("ajustes", tela("Ajustes"), *navegador, DestinoDoTrilho::ajustes);
  EXPECT_EQ(navegador->quantidade(), 2u) << "the same screen on top is not pushed twice";
  EXPECT_FALSE(terminou);
  navegador->desempilhar();
  EXPECT_TRUE(terminou);
}

TEST_F(TelasNoLayoutTeste, NoLongerHostedAnOpenScreenMovesToAPage) {
  t().definirHospedaTelas(true);
  abrirTela("ajustes", tela("Ajustes"), *navegador, DestinoDoTrilho::ajustes);
  t().definirHospedaTelas(false);
  EXPECT_EQ(areaNaTela(), nullptr) << "the area goes with the hosting";
  ASSERT_TRUE(teste::esperarAte([] { return !TelasNoLayout::emUso(); }, 2000ms));
  EXPECT_EQ(navegador->quantidade(), 2u);
  EXPECT_STREQ(static_cast<const char*>(g_object_get_data(G_OBJECT(navegador->paginaAtual()), "texto")), "Ajustes");
}

TEST(MioloDaConversaTeste, FullWidthWithMarginsOrABoxOfAtMost980) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  struct Caso {
    const char* modo;
    const char* nome;
    int largura; // given to the frame
    int x, l;    // the column's place
  } casos[] = {
      {"full", "conversa-largura-total", 1400, 12, 1400 - 12 - 22},
      {"caixa", "conversa-em-caixa", 1400, (1400 - 980) / 2, 980},
      {"caixa", "conversa-em-caixa", 700, 0, 700},
  };
  for (const auto& c : casos) {
    GtkWidget* janela = gtk_offscreen_window_new();
    GtkWidget* coluna = gtk_label_new("coluna");
    GtkWidget* m = MioloDaConversa(coluna, c.modo);
    EXPECT_STREQ(gtk_widget_get_name(m), c.nome);
    gtk_container_add(GTK_CONTAINER(janela), m);
    gtk_widget_set_size_request(m, c.largura, 400);
    gtk_widget_show_all(janela);
    teste::esperarAte([&] { return gtk_widget_get_allocated_width(m) == c.largura; }, 1000ms);
    GtkAllocation a;
    gtk_widget_get_allocation(coluna, &a);
    EXPECT_EQ(a.x, c.x) << c.modo << " " << c.largura;
    EXPECT_EQ(a.width, c.l) << c.modo << " " << c.largura;
    gtk_widget_destroy(janela);
  }
}
