// The framed state card and the work strip on screen.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "app/chat/contexto_do_chat.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/chat/cabecalho/faixa_de_trabalho.hpp"
#include "ui/pecas/superficies.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
using teste::achar;

namespace {

struct Superficie : ::testing::Test {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(janela), caixa);
  }
  void TearDown() override {
    gtk_widget_destroy(janela);
    teste::girar(20ms);
  }
  void mostrar(GtkWidget* w, int largura) {
    gtk_box_pack_start(GTK_BOX(caixa), w, FALSE, FALSE, 0);
    gtk_widget_set_size_request(caixa, largura, -1);
    gtk_window_resize(GTK_WINDOW(janela), largura, 100);
    gtk_widget_show_all(janela);
    EXPECT_TRUE(teste::esperarAte([&] { return gtk_widget_get_allocated_width(janela) == largura; }));
    teste::girar(60ms);
  }
  GtkWidget* janela = nullptr;
  GtkWidget* caixa = nullptr;
};

TEST_F(Superficie, TheButtonNeedsAnActionAndTheContextActionWins) {
  GtkWidget* sem = EstadoDaSuperficie({.titulo = "Nada", .detalhe = "ainda", .rotuloDaAcao = "Abrir"});
  mostrar(sem, 600);
  EXPECT_FALSE(achar(sem, "estado-da-superficie-acao"));
  EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(sem)), "Nada. ainda");

  int simples = 0;
  GtkWidget* recebido = nullptr;
  GtkWidget* com = EstadoDaSuperficie({.titulo = "Escolha a pasta do projeto.",
                                       .tom = TomDaSuperficie::informativo,
                                       .rotuloDaAcao = "Abrir",
                                       .acao = [&] { ++simples; },
                                       .acaoComContexto = [&](GtkWidget* b) { recebido = b; }});
  mostrar(com, 600);
  GtkWidget* botao = achar(com, "estado-da-superficie-acao");
  ASSERT_TRUE(botao);
  gtk_button_clicked(GTK_BUTTON(botao));
  EXPECT_EQ(recebido, botao);
  EXPECT_EQ(simples, 0);
  EXPECT_FALSE(achar(com, "estado-da-superficie-detalhe")) << "an empty detail shows nothing";
}

TEST_F(Superficie, ErrorsAndBusyCardsAreLiveRegions) {
  struct {
    TomDaSuperficie tom;
    bool ocupado;
    bool viva;
  } casos[] = {{TomDaSuperficie::erro, false, true},
               {TomDaSuperficie::neutro, true, true},
               {TomDaSuperficie::atencao, false, false}};
  for (const auto& c : casos) {
    GtkWidget* w = EstadoDaSuperficie({.titulo = "t", .detalhe = "d", .tom = c.tom, .ocupado = c.ocupado});
    g_object_ref_sink(w);
    EXPECT_EQ(atk_object_get_role(gtk_widget_get_accessible(w)) == ATK_ROLE_STATUSBAR, c.viva);
    EXPECT_EQ(achar(w, "estado-da-superficie-ocupado") != nullptr, c.ocupado);
    gtk_widget_destroy(w);
    g_object_unref(w);
  }
}

TEST_F(Superficie, ANarrowCardPutsItsButtonUnderTheText) {
  GtkWidget* w = EstadoDaSuperficie({.titulo = "Nenhuma mensagem ainda.",
                                     .detalhe = "Escreva abaixo para começar esta conversa.",
                                     .rotuloDaAcao = "Abrir",
                                     .acao = [] {}});
  mostrar(w, 400);
  GtkWidget* botao = achar(w, "estado-da-superficie-acao");
  ASSERT_TRUE(botao);
  ASSERT_TRUE(teste::esperarAte([&] { return gtk_widget_get_parent(gtk_widget_get_parent(botao)) == w; }));
  GtkAllocation b, t;
  gtk_widget_get_allocation(botao, &b);
  gtk_widget_get_allocation(achar(w, "estado-da-superficie-titulo"), &t);
  EXPECT_GT(b.y, t.y);
}

TEST_F(Superficie, TheStripSwitchesToItsNarrowRowAndTapsThePlace) {
  FaixaDeTrabalho* faixa = FaixaDeTrabalho::criar();
  DadosDaFaixa d;
  d.contexto = ContextoVisual::vibeCoding;
  d.etapa = "Executando a tarefa";
  d.emCurso = true;
  d.projeto = "app";
  d.lugar = "Neste aparelho";
  d.toqueDoLugar = ToqueDoLugar::escolherProjeto;
  int toques = 0;
  faixa->mostrar(d, [&] { ++toques; }, {});
  mostrar(faixa->widget(), 900);
  EXPECT_TRUE(GTK_IS_FLOW_BOX(achar(faixa->widget(), "faixa-conteudo")));
  EXPECT_TRUE(achar(faixa->widget(), "pastilha-etapa"));
  gtk_button_clicked(GTK_BUTTON(achar(faixa->widget(), "pastilha-lugar")));
  EXPECT_EQ(toques, 1);
  EXPECT_EQ(atk_object_get_role(gtk_widget_get_accessible(faixa->widget())), ATK_ROLE_STATUSBAR);

  gtk_widget_set_size_request(caixa, 500, -1);
  gtk_window_resize(GTK_WINDOW(janela), 500, 100);
  ASSERT_TRUE(teste::esperarAte([&] { return achar(faixa->widget(), "etapa-mobile-animada") != nullptr; }));
  EXPECT_TRUE(GTK_IS_BOX(achar(faixa->widget(), "faixa-conteudo")));
  GtkWidget* etapa = achar(faixa->widget(), "etapa-mobile-animada");
  EXPECT_FALSE(achar(etapa, "pastilha-rotulo"));
  EXPECT_STREQ(gtk_widget_get_tooltip_text(etapa), "Executando a tarefa");
}

} // namespace
