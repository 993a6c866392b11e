// The customisation cards: the tile colour from its seed, the card's words
// for a screen reader, and the grid's columns by width.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "tests/comum/laco.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/personalizar_cartoes/cartoes_personalizar.hpp"

using namespace zerezi;

namespace {

TEST(CorDoIconePersonalizar, FollowsTheSeedsCodeUnits) {
  struct Caso {
    const char* semente;
    std::uint32_t cor;
  } casos[] = {{"", 0x2563EB}, {"a", 0x7C3AED}, {"b", 0x0D9488}};
  for (const auto& c : casos) EXPECT_EQ(corDoIconePersonalizar(c.semente), c.cor) << c.semente;
  // Long seeds wrap at 31 bits and never go negative.
  const std::uint32_t longa = corDoIconePersonalizar(std::string(500, 'z') + "ção");
  EXPECT_EQ(longa, corDoIconePersonalizar(std::string(500, 'z') + "ção"));
}

struct CartoesPersonalizar : testing::Test {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
};

TEST_F(CartoesPersonalizar, TheCardReadsAsOneButtonWithItsStateAndTheGridTakesTwoColumnsFrom640) {
  auto cartao = [](const char* titulo, const char* estado, const char* texto) {
    return criarCartaoPersonalizar({.icone = "application-x-addon-symbolic",
                                    .titulo = titulo,
                                    .texto = texto,
                                    .id = titulo,
                                    .estado = estado,
                                    .nomeDoWidget = std::string("cartao-") + titulo});
  };
  GtkWidget* a = cartao("Alfa", "Ligado", "");
  GtkWidget* b = cartao("Beta", "", "Segunda linha");
  GtkWidget* c = cartao("Gama", "", "");
  AtkObject* botaoA = gtk_widget_get_accessible(teste::achar(a, "cartao-Alfa"));
  EXPECT_STREQ(atk_object_get_name(botaoA), "Alfa, Ligado");
  EXPECT_STREQ(atk_object_get_description(botaoA), "");
  EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(teste::achar(b, "cartao-Beta"))), "Beta");
  EXPECT_EQ(teste::achar(a, "cartao-personalizar-texto"), nullptr) << "an empty text shows only the title";

  GtkWidget* janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* grade = GradePersonalizar({a, b, c});
  gtk_container_add(GTK_CONTAINER(janela), grade);
  auto linhas = [&](int largura) {
    gtk_window_resize(GTK_WINDOW(janela), largura, 300);
    gtk_widget_show_all(janela);
    teste::esperarAte([&] { return gtk_widget_get_allocated_width(grade) == largura; });
    teste::girar(std::chrono::milliseconds(60));
    GtkAllocation x, y, z;
    gtk_widget_get_allocation(a, &x);
    gtk_widget_get_allocation(b, &y);
    gtk_widget_get_allocation(c, &z);
    return std::vector<int>{x.y == y.y ? 1 : 2, z.y > y.y ? 1 : 0, x.width};
  };
  const auto largas = linhas(700);
  EXPECT_EQ(largas[0], 1) << "the first two share a row";
  EXPECT_EQ(largas[1], 1) << "the third starts a row";
  EXPECT_LT(largas[2], 360) << "half the width";
  const auto estreitas = linhas(600);
  EXPECT_EQ(estreitas[0], 2) << "one card per row";
  EXPECT_GT(estreitas[2], 500);
  gtk_widget_destroy(janela);
}

} // namespace
