// Avatars, avatar stacks, team logos and the colour chooser as drawn: the
// fallback colours, the online dot's place, the stack's count and the
// swatches' selection.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/comum/laco.hpp"
#include "tests/equipe/identidade/apoio.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "textos/idioma.hpp"
#include "ui/equipe/cores.hpp"
#include "ui/equipe/foto_da_pessoa.hpp"
#include "ui/equipe/logo_da_equipe.hpp"

namespace identidade_da_equipe_teste {

using nlohmann::json;

struct Pixel {
  double r, g, b, a; // straight (not premultiplied), 0..1
};

class Identidade : public identidade_apoio::NaJanela {
protected:
  // The widget drawn alone on a transparent surface, read at (x, y).
  static Pixel pixel(GtkWidget* w, double x, double y) {
    const int l = gtk_widget_get_allocated_width(w), a = gtk_widget_get_allocated_height(w);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, l, a);
    cairo_t* cr = cairo_create(s);
    gtk_widget_draw(w, cr);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    const auto* linha = cairo_image_surface_get_data(s) + int(y) * cairo_image_surface_get_stride(s);
    const std::uint32_t v = reinterpret_cast<const std::uint32_t*>(linha)[int(x)];
    cairo_surface_destroy(s);
    const double alfa = (v >> 24) / 255.0;
    auto canal = [&](int deslocamento) { return alfa > 0 ? ((v >> deslocamento) & 0xFF) / 255.0 / alfa : 0.0; };
    return {canal(16), canal(8), canal(0), alfa};
  }
  static bool perto(Pixel p, zerezi::CorRgb c, double alfa, double folga = 0.05) {
    return std::abs(p.a - alfa) < folga && std::abs(p.r - c.r / 255.0) < folga && std::abs(p.g - c.g / 255.0) < folga &&
           std::abs(p.b - c.b / 255.0) < folga;
  }
  static GtkAllocation lugar(GtkWidget* w) {
    GtkAllocation a;
    gtk_widget_get_allocation(w, &a);
    return a;
  }
};

TEST_F(Identidade, TheFallbackDiscTakesTheSeedsColourAtEighteenPercentElseTheNames) {
  GtkWidget* comSemente = mostrar(zerezi::FotoDaPessoa({.nome = "Bia", .semente = "abc", .tamanho = 40}));
  GtkWidget* semSemente = mostrar(zerezi::FotoDaPessoa({.nome = "abc", .tamanho = 40}));
  GtkWidget* outra = mostrar(zerezi::FotoDaPessoa({.nome = "Bia", .tamanho = 40}));
  for (GtkWidget* w : {comSemente, semSemente}) {
    EXPECT_EQ(lugar(w).width, 40);
    EXPECT_EQ(lugar(w).height, 40);
    // Inside the disc, clear of the letter; outside it, in the square's corner, nothing.
    EXPECT_TRUE(perto(pixel(w, 6, 20), zerezi::corDe("abc"), 0.18));
    EXPECT_EQ(pixel(w, 1, 1).a, 0);
  }
  EXPECT_TRUE(perto(pixel(outra, 6, 20), zerezi::corDe("Bia"), 0.18));
  EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(comSemente)), "Bia");
  EXPECT_FALSE(teste::achar(comSemente, "foto-online"));
}

TEST_F(Identidade, TheOnlineDotSitsBottomRightReachingOnePastTheEdges) {
  const struct {
    double tamanho;
    int diametro;
  } casos[] = {{20, 8}, {40, 12}, {112, 14}};
  for (const auto& c : casos) {
    GtkWidget* foto = mostrar(zerezi::FotoDaPessoa({.nome = "Ana", .tamanho = c.tamanho, .online = true}));
    GtkWidget* ponto = teste::achar(foto, "foto-online");
    ASSERT_TRUE(ponto) << c.tamanho;
    const GtkAllocation f = lugar(foto), p = lugar(ponto);
    EXPECT_EQ(f.width, int(c.tamanho)) << c.tamanho;
    EXPECT_EQ(p.width, c.diametro) << c.tamanho;
    EXPECT_EQ(p.height, c.diametro) << c.tamanho;
    int x = 0, y = 0;
    ASSERT_TRUE(gtk_widget_translate_coordinates(ponto, foto, 0, 0, &x, &y));
    EXPECT_EQ(x + p.width, int(c.tamanho) + 1) << c.tamanho;
    EXPECT_EQ(y + p.height, int(c.tamanho) + 1) << c.tamanho;
    // Green in the middle, the surface ring at the rim.
    EXPECT_TRUE(perto(pixel(ponto, p.width / 2.0, p.height / 2.0), {0x22, 0xC5, 0x5E}, 1));
    EXPECT_FALSE(perto(pixel(ponto, p.width / 2.0, 0.5), {0x22, 0xC5, 0x5E}, 1));
  }

  // Redrawn from new inputs, the same avatar drops and regains its dot.
  GtkWidget* foto = mostrar(zerezi::FotoDaPessoa({.nome = "Ana", .tamanho = 40, .online = true}));
  zerezi::atualizarFotoDaPessoa(foto, {.nome = "Ana Clara", .tamanho = 40});
  teste::esvaziar();
  EXPECT_FALSE(teste::achar(foto, "foto-online"));
  EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(foto)), "Ana Clara");
  zerezi::atualizarFotoDaPessoa(foto, {.nome = "Ana", .tamanho = 40, .online = true});
  teste::esvaziar();
  EXPECT_TRUE(teste::achar(foto, "foto-online"));
}

TEST_F(Identidade, AnIconTakesThePlaceOfTheInitialAndTheOlderFormStillDraws) {
  GtkWidget* icone =
      mostrar(zerezi::FotoDaPessoa({.nome = "Grupo", .tamanho = 40, .icone = "avatar-default-symbolic"}));
  EXPECT_TRUE(perto(pixel(icone, 6, 20), zerezi::corDe("Grupo"), 0.18));
  GtkWidget* antiga = mostrar(zerezi::FotoDaPessoa("IA", "", "ia", 28));
  EXPECT_EQ(lugar(antiga).width, 28);
  EXPECT_TRUE(perto(pixel(antiga, 4, 14), zerezi::corDe("ia"), 0.18));
}

TEST_F(Identidade, AStackDrawsUpToItsMaximumAndCountsTheRest) {
  std::vector<json> cinco;
  for (int i = 0; i < 5; ++i) cinco.push_back({{"nome", "P" + std::to_string(i)}, {"id", i}, {"foto", nullptr}});
  const struct {
    int maximo;
    int total;
    std::size_t fotos;
    const char* resto; // "" for none
  } casos[] = {
      {3, -1, 3, "+2"}, {3, 9, 3, "+6"}, {3, 2, 3, "+2"}, {5, 5, 5, ""}, {8, -1, 5, ""}, {0, -1, 0, "+5"},
  };
  constexpr double t = 24;
  for (const auto& c : casos) {
    GtkWidget* pilha = mostrar(zerezi::PilhaDeFotos(cinco, t, c.maximo, c.total));
    EXPECT_STREQ(gtk_widget_get_name(pilha), "pilha-de-fotos");
    const auto fotos =
        teste::todos(pilha, [](GtkWidget* w) { return std::string(gtk_widget_get_name(w)) == "foto-da-pessoa"; });
    ASSERT_EQ(fotos.size(), c.fotos) << c.maximo << "/" << c.total;
    GtkWidget* resto = teste::achar(pilha, "pilha-de-fotos-resto");
    EXPECT_EQ(resto ? teste::textoDe(resto) : "", c.resto) << c.maximo << "/" << c.total;
    if (c.fotos == 0) continue;
    // Each avatar leaves room for its ring; each starts 0.62 t after the one before.
    EXPECT_EQ(lugar(fotos[0]).width, int(std::ceil(t - 2.8)));
    const int inicio = lugar(teste::achar(pilha, "pilha-de-fotos-faixa")).x;
    for (std::size_t i = 0; i < fotos.size(); ++i)
      EXPECT_EQ(lugar(gtk_widget_get_parent(fotos[i])).x - inicio, int(std::lround(0.62 * t * double(i))));
    EXPECT_EQ(lugar(teste::achar(pilha, "pilha-de-fotos-faixa")).width,
              int(std::lround((double(c.fotos) - 1) * 0.62 * t + t)));
    // The person entry's id, a number here, seeds the colour as text.
    EXPECT_TRUE(perto(pixel(fotos[1], 4, lugar(fotos[1]).height / 2.0), zerezi::corDe("1"), 0.18));
  }
}

TEST_F(Identidade, ARowWithoutPicturesShowsOnlyTheCountWithoutTheGap) {
  GtkWidget* soConta = mostrar(zerezi::PilhaDeAvatares({}, 3, 24));
  GtkWidget* resto = teste::achar(soConta, "pilha-de-fotos-resto");
  ASSERT_TRUE(resto);
  EXPECT_EQ(teste::textoDe(resto), "+3");
  EXPECT_EQ(gtk_widget_get_margin_start(resto), 0);
  EXPECT_FALSE(teste::achar(soConta, "pilha-de-fotos-faixa"));

  std::vector<GtkWidget*> tres;
  for (const char* n : {"A", "B", "C"}) tres.push_back(zerezi::FotoDaPessoa({.nome = n, .tamanho = 21.2}));
  GtkWidget* cheia = mostrar(zerezi::PilhaDeAvatares(tres, 3, 24));
  EXPECT_FALSE(teste::achar(cheia, "pilha-de-fotos-resto"));

  std::vector<GtkWidget*> uma{zerezi::FotoDaPessoa({.nome = "A", .tamanho = 21.2})};
  GtkWidget* comResto = mostrar(zerezi::PilhaDeAvatares(uma, 4, 24));
  EXPECT_EQ(gtk_widget_get_margin_start(teste::achar(comResto, "pilha-de-fotos-resto")), 4);
}

TEST_F(Identidade, ALogoWithoutAPictureIsItsInitialOnAGradientOfTheTeamColour) {
  const zerezi::CorRgb rosa{0xDB, 0x27, 0x77};
  auto clareado = [](zerezi::CorRgb c) {
    auto k = [](std::uint8_t v) { return std::uint8_t(std::lround(v + (255 - v) * 0.28)); };
    return zerezi::CorRgb{k(c.r), k(c.g), k(c.b)};
  };
  const struct {
    const char* cor;
    zerezi::CorRgb esperada;
  } casos[] = {{"#db2777", rosa}, {"#GG0000", zerezi::corDe("id-1")}, {"", zerezi::corDe("id-1")}};
  for (const auto& c : casos) {
    GtkWidget* logo = mostrar(zerezi::LogoDaEquipe({.semente = "id-1", .nome = " ana", .cor = c.cor, .tamanho = 100}));
    EXPECT_EQ(lugar(logo).width, 100);
    // From the colour at the top left to 28 % towards white at the bottom right.
    EXPECT_TRUE(perto(pixel(logo, 12, 12), c.esperada, 1, 0.06)) << c.cor;
    EXPECT_TRUE(perto(pixel(logo, 88, 88), clareado(c.esperada), 1, 0.06)) << c.cor;
    // The rounded corner (radius 28) leaves the very corner empty.
    EXPECT_EQ(pixel(logo, 1, 1).a, 0) << c.cor;
    EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(logo)), " ana");
  }
  GtkWidget* logo = mostrar(zerezi::LogoDaEquipe({.semente = "id-1", .nome = "Time", .tamanho = 44}));
  zerezi::atualizarLogoDaEquipe(logo, {.semente = "id-1", .nome = "Time", .cor = "#DB2777", .tamanho = 60});
  EXPECT_TRUE(teste::esperarAte([&] { return lugar(logo).width == 60; }));
  EXPECT_TRUE(perto(pixel(logo, 8, 8), rosa, 1, 0.06));
}

TEST_F(Identidade, ASwatchIsSelectedWhenTheCurrentColourInUpperCaseIsItsValue) {
  auto selecionadas = [](GtkWidget* seletor) {
    std::vector<std::string> r;
    for (GtkWidget* b : teste::todos(seletor, [](GtkWidget* w) { return GTK_IS_BUTTON(w); }))
      if (gtk_widget_get_state_flags(b) & GTK_STATE_FLAG_CHECKED) r.push_back(gtk_widget_get_name(b));
    return r;
  };
  const struct {
    const char* atual;
    std::vector<std::string> selecionadas;
  } casos[] = {
      {"#2563eb", {"equipe-cor-#2563EB"}},
      {"#CA8A04", {"equipe-cor-#CA8A04"}},
      {"", {"equipe-cor-auto"}},
      {"2563EB", {}},
      {"#123456", {}},
  };
  for (const auto& c : casos) {
    GtkWidget* seletor = mostrar(zerezi::SeletorDeCorDaEquipe(c.atual, "id-1", {}));
    EXPECT_EQ(selecionadas(seletor), c.selecionadas) << c.atual;
  }

  std::vector<std::string> escolhidas;
  GtkWidget* seletor =
      mostrar(zerezi::SeletorDeCorDaEquipe("", "id-1", [&](std::string cor) { escolhidas.push_back(cor); }));
  const auto botoes = teste::todos(seletor, [](GtkWidget* w) { return GTK_IS_BUTTON(w); });
  ASSERT_EQ(botoes.size(), 11u);
  EXPECT_STREQ(gtk_widget_get_name(botoes[0]), "equipe-cor-auto");
  for (std::size_t i = 0; i < zerezi::kCoresDasEquipes.size(); ++i) {
    GtkWidget* b = botoes[i + 1];
    EXPECT_EQ(std::string(gtk_widget_get_name(b)), std::string("equipe-cor-") + zerezi::kCoresDasEquipes[i]);
    gchar* dica = gtk_widget_get_tooltip_text(b);
    EXPECT_STREQ(dica, zerezi::kCoresDasEquipes[i]);
    g_free(dica);
    EXPECT_EQ(lugar(b).width, 34);
    EXPECT_TRUE(gtk_widget_get_can_focus(b));
  }
  gchar* dica = gtk_widget_get_tooltip_text(botoes[0]);
  EXPECT_STREQ(dica, zerezi::t("Automática"));
  g_free(dica);
  EXPECT_TRUE(teste::controlesMalNomeados(seletor).empty());
  // The automatic swatch wears the seed's colour.
  EXPECT_TRUE(perto(pixel(botoes[0], 3, 17), zerezi::corDe("id-1"), 1, 0.06));
  gtk_button_clicked(GTK_BUTTON(botoes[3]));
  gtk_button_clicked(GTK_BUTTON(botoes[0]));
  EXPECT_EQ(escolhidas, (std::vector<std::string>{"#0D9488", ""}));
  // The chooser keeps no state of its own: nothing changed until it is redrawn.
  EXPECT_EQ(selecionadas(seletor), std::vector<std::string>{"equipe-cor-auto"});
}

} // namespace identidade_da_equipe_teste
