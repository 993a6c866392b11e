#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <string>

#include "tests/comum/laco.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/mensagem/estado_da_resposta.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
using teste::achar;
using teste::textoDe;

namespace {

struct EstadoAoVivo : ::testing::Test {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_widget_show(janela);
  }
  void TearDown() override {
    gtk_widget_destroy(janela);
    teste::girar(10ms);
  }
  GtkWidget* mostrar(const EntradasDoEstado& e) {
    GtkWidget* v = EstadoDaResposta(e);
    gtk_container_add(GTK_CONTAINER(janela), v);
    teste::girar(5ms);
    return v;
  }
  GtkWidget* janela = nullptr;
};

TEST_F(EstadoAoVivo, FraseSimplesSemForja) {
  EntradasDoEstado e;
  e.passo = "🔍 Buscando preços";
  GtkWidget* v = mostrar(e);
  EXPECT_EQ(textoDe(achar(v, "frase-do-estado")), "🔍 Buscando preços");
  EXPECT_FALSE(gtk_widget_get_visible(achar(v, "relogio-do-estado")));
  EXPECT_EQ(achar(v, "quadro-da-forja"), nullptr);
}

TEST_F(EstadoAoVivo, DocumentoMostraPercentualERelogio) {
  EntradasDoEstado e;
  e.forja = ForjaNaResposta::documento;
  GtkWidget* v = mostrar(e);
  ASSERT_NE(achar(v, "tira-do-documento"), nullptr);
  EXPECT_EQ(textoDe(achar(v, "titulo-da-forja")), "Gerando o PDF");
  EXPECT_EQ(textoDe(achar(v, "progresso-direita")), "0%  \xC2\xB7  0s");
}

TEST_F(EstadoAoVivo, MidiaComRelogioSemEstimativa) {
  EntradasDoEstado e;
  e.forja = ForjaNaResposta::imagem;
  GtkWidget* v = mostrar(e);
  ASSERT_NE(achar(v, "quadro-da-forja"), nullptr);
  EXPECT_NE(achar(v, "malha-de-pontos"), nullptr);
  EXPECT_EQ(textoDe(achar(v, "progresso-esquerda")), "0s");
  EXPECT_EQ(textoDe(achar(v, "progresso-direita")), "");

  // Once text arrives the message view asks for the plain status again.
  e.forja = ForjaNaResposta::nada;
  e.semTexto = false;
  atualizarEstadoDaResposta(v, e);
  EXPECT_EQ(achar(v, "quadro-da-forja"), nullptr);
  EXPECT_EQ(textoDe(achar(v, "frase-do-estado")), "digitando...");
}

TEST_F(EstadoAoVivo, ModeloTresDComEstimativa) {
  EntradasDoEstado e;
  e.forja = ForjaNaResposta::modelo3d;
  GtkWidget* v = mostrar(e);
  EXPECT_EQ(textoDe(achar(v, "progresso-esquerda")), "0%");
  EXPECT_EQ(textoDe(achar(v, "progresso-direita")), "~120s  \xC2\xB7  0s");
}

} // namespace
