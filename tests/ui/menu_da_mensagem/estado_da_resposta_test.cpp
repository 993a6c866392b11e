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

// The pixels the phrase paints inside its own box: the shine draws the text
// where the label lays it out.
int tintaDaFrase(GtkWidget* frase) {
  const int w = gtk_widget_get_allocated_width(frase), h = gtk_widget_get_allocated_height(frase);
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(s);
  gtk_widget_draw(frase, cr);
  cairo_destroy(cr);
  cairo_surface_flush(s);
  int tinta = 0;
  const unsigned char* dados = cairo_image_surface_get_data(s);
  const int passo = cairo_image_surface_get_stride(s);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (dados[y * passo + x * 4 + 3] > 0) ++tinta;
  cairo_surface_destroy(s);
  return tinta;
}

TEST_F(EstadoAoVivo, OBrilhoPintaAFrase) {
  // Away from the window's corner, so text drawn at the wrong origin misses the box.
  EntradasDoEstado e;
  GtkWidget* v = EstadoDaResposta(e);
  gtk_widget_set_margin_start(v, 40);
  gtk_widget_set_margin_top(v, 30);
  gtk_container_add(GTK_CONTAINER(janela), v);
  GtkWidget* frase = achar(v, "frase-do-estado");
  ASSERT_TRUE(teste::esperarAte([&] { return gtk_widget_get_allocated_width(frase) > 1; }));
  EXPECT_GT(tintaDaFrase(frase), 50);
}

TEST_F(EstadoAoVivo, RelogioApareceNoTerceiroSegundo) {
  const auto inicio = std::chrono::steady_clock::now();
  GtkWidget* v = mostrar({});
  GtkWidget* relogio = achar(v, "relogio-do-estado");
  ASSERT_TRUE(teste::esperarAte([&] { return gtk_widget_get_visible(relogio); }, 5s));
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, 3600ms);
  EXPECT_EQ(textoDe(relogio), "3s");
  EXPECT_EQ(textoDe(achar(v, "frase-do-estado")), "lendo sua mensagem...");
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
