// What the skills hub's card tests leave out: the colour follows UTF-16
// code units (not code points), and the wide grid's exact cells.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "tests/comum/laco.hpp"
#include "ui/personalizar_cartoes/cartoes_personalizar.hpp"

using namespace zerezi;

namespace {

TEST(CorDoIconePersonalizar, CountsUtf16CodeUnitsAndWrapsAt31Bits) {
  // The reference rule, written out.
  auto referencia = [](const std::u16string& s) {
    static constexpr std::uint32_t kPaleta[8] = {0x2563EB, 0x7C3AED, 0x0D9488, 0xD97706,
                                                 0xDB2777, 0x16A34A, 0x4F46E5, 0xDC2626};
    std::int64_t h = 0;
    for (char16_t c : s) h = (h * 31 + c) % 2147483648LL;
    return kPaleta[h % 8];
  };
  // U+1F600 is two code units (0xD83D 0xDE00): h = 1772899, entry 3; its code
  // point alone would give entry 0.
  EXPECT_EQ(corDoIconePersonalizar("\xF0\x9F\x98\x80"), 0xD97706u);
  struct Caso {
    const char* utf8;
    std::u16string utf16;
  } casos[] = {{"a", u"a"},
               {"", u""},
               {"ação", u"ação"},
               {"plugin-revisor-de-código-muito-longo", u"plugin-revisor-de-código-muito-longo"}};
  for (const auto& c : casos) EXPECT_EQ(corDoIconePersonalizar(c.utf8), referencia(c.utf16)) << c.utf8;
  EXPECT_EQ(corDoIconePersonalizar("a"), 0x7C3AEDu);
  EXPECT_EQ(corDoIconePersonalizar(""), 0x2563EBu);
}

TEST(GradePersonalizar, TwoEqualCellsWithAnEighteenGapAndAnOddLastCardAtHalfWidth) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  std::vector<GtkWidget*> cartoes;
  for (const char* t : {"Alfa", "Beta", "Gama"})
    cartoes.push_back(criarCartaoPersonalizar({.icone = "application-x-addon-symbolic", .titulo = t, .id = t}));
  GtkWidget* janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* grade = GradePersonalizar(cartoes);
  gtk_container_add(GTK_CONTAINER(janela), grade);
  gtk_window_resize(GTK_WINDOW(janela), 700, 300);
  gtk_widget_show_all(janela);
  teste::esperarAte([&] { return gtk_widget_get_allocated_width(grade) == 700; });
  teste::girar(std::chrono::milliseconds(60));
  GtkAllocation a, b, c;
  gtk_widget_get_allocation(cartoes[0], &a);
  gtk_widget_get_allocation(cartoes[1], &b);
  gtk_widget_get_allocation(cartoes[2], &c);
  EXPECT_EQ(a.y, b.y);
  EXPECT_EQ(a.width, b.width);
  EXPECT_EQ(b.x - (a.x + a.width), 18);
  EXPECT_EQ(c.x, a.x);
  EXPECT_EQ(c.width, a.width) << "half the width, beside an empty cell";
  EXPECT_EQ(c.y, a.y + a.height) << "no space between rows";
  EXPECT_GE(a.height, 64);
  gtk_widget_destroy(janela);
}

} // namespace
