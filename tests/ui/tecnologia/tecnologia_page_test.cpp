// "Como o Zerezi funciona", opened from the settings' "Sobre" section.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <utility>

#include "tests/ui/ajustes/janela_dos_ajustes.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/tecnologia/tecnologia_page.hpp"

using namespace zerezi;

namespace {

struct PaginaDeTecnologiaTest : teste::JanelaDosAjustes {
  void SetUp() override {
    JanelaDosAjustes::SetUp();
    instalarPaginaDeTecnologia();
  }
  // The tag named `texto` inside the row `linha`.
  bool temEtiqueta(const std::string& linha, const std::string& texto) {
    GtkWidget* l = w(linha);
    return l && teste::achar(l, "tag-" + texto) != nullptr;
  }
};

TEST_F(PaginaDeTecnologiaTest, NamesThisPlatformAndMarksOnlyItsRow) {
  abrir("conta", 1200);
  clicar("ajustes-desktop-Sobre");
  ASSERT_TRUE(teste::esperarAte([&] { return w("ajustes-tecnologia") != nullptr; }));
  clicar("ajustes-tecnologia");
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("tecnologia_page"); }));
  EXPECT_EQ(teste::textoDe(w("tecnologia-plataforma")), "Zerezi para Linux");
  EXPECT_TRUE(temEtiqueta("runtime-atual", "libsecret"));
  struct Caso {
    const char* linha;
    bool esteAparelho;
    const char* alerta; // a warning tag, or none
  } casos[] = {
      {"plataforma-android", false, nullptr}, {"plataforma-windows", false, nullptr},
      {"plataforma-linux", true, nullptr},    {"plataforma-macos", false, "Pode estar atrasado"},
      {"plataforma-ios", false, "Planejado"}, {"plataforma-web", false, nullptr},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.linha);
    ASSERT_NE(w(c.linha), nullptr);
    EXPECT_EQ(temEtiqueta(c.linha, "Este aparelho"), c.esteAparelho);
    for (const char* a : {"Pode estar atrasado", "Planejado"}) {
      EXPECT_EQ(temEtiqueta(c.linha, a), c.alerta && std::string(c.alerta) == a) << a;
    }
  }
  EXPECT_NE(w("aviso-atraso-apple"), nullptr);
}

TEST_F(PaginaDeTecnologiaTest, AnotherLanguageKeepsNamesAndTechnologyTags) {
  teste::NoIdioma ingles("en");
  GtkWidget* p = TecnologiaPage(*estado, false);
  g_object_ref_sink(p);
  EXPECT_EQ(teste::textoDe(teste::achar(p, "tecnologia-plataforma")), "Zerezi for Linux");
  GtkWidget* dados = teste::achar(p, "bloco-0");
  ASSERT_NE(dados, nullptr);
  EXPECT_NE(teste::achar(dados, "tag-SQLite"), nullptr);
  EXPECT_NE(teste::achar(dados, "tag-local backup"), nullptr);
  EXPECT_NE(teste::achar(teste::achar(p, "plataforma-linux"), "tag-This device"), nullptr);
  gtk_widget_destroy(p);
  g_object_unref(p);
}

// The column's side margins follow the window's width across 900, both ways.
TEST_F(PaginaDeTecnologiaTest, SideMarginsFollowTheWindowWidth) {
  EXPECT_EQ(margemDaTecnologia(899), 18);
  EXPECT_EQ(margemDaTecnologia(900), 28);
  GtkWidget* propria = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(propria), 1000, 700);
  gtk_container_add(GTK_CONTAINER(propria), TecnologiaPage(*estado, false));
  gtk_widget_show_all(propria);
  GtkWidget* coluna = teste::achar(propria, "tecnologia-coluna");
  ASSERT_NE(coluna, nullptr);
  auto margens = [coluna] {
    return std::make_pair(gtk_widget_get_margin_start(coluna), gtk_widget_get_margin_end(coluna));
  };
  EXPECT_TRUE(teste::esperarAte([&] { return margens() == std::make_pair(28, 28); }));
  gtk_window_resize(GTK_WINDOW(propria), 700, 700);
  EXPECT_TRUE(teste::esperarAte([&] { return margens() == std::make_pair(18, 18); }))
      << gtk_widget_get_allocated_width(propria);
  gtk_window_resize(GTK_WINDOW(propria), 1000, 700);
  EXPECT_TRUE(teste::esperarAte([&] { return margens() == std::make_pair(28, 28); }));
  gtk_widget_destroy(propria);
}

} // namespace
