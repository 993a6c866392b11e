// The pieces every analytics tab is drawn with: person labels, class badges,
// retention cells, per-day columns and the two-up layout at its threshold.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/comum/laco.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "textos/idioma.hpp"
#include "ui/analytics/abas_analytics.hpp"
#include "ui/analytics/formatos/analytics_formatos.hpp"

namespace teste_kit_das_abas {
namespace {

using nlohmann::json;
namespace an = zerezi::analytics;

class KitDasAbas : public ::testing::Test {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override { zerezi::Idioma::aplicar("pt"); }
};

bool temClasse(GtkWidget* w, const char* classe) {
  return gtk_style_context_has_class(gtk_widget_get_style_context(w), classe);
}

TEST_F(KitDasAbas, PersonLabelsFollowTheToggleAndTheReply) {
  struct Caso {
    bool nomesMostrados, pessoasVisiveis;
    json linha;
    std::size_t i;
    std::string esperado;
  };
  const std::vector<Caso> casos{
      {true, true, {{"nome", "  Ana Souza "}}, 0, "Ana Souza"},
      {true, true, {{"nome", "   "}}, 3, "Conta sem nome"},
      {true, true, json::object(), 0, "Conta sem nome"},
      {true, true, {{"nome", 42}}, 0, "42"},
      {false, true, {{"nome", "Ana"}}, 0, "Conta 1"},
      {true, false, {{"nome", "Ana"}}, 1, "Conta 2"},
      {false, false, {{"nome", "Ana"}}, 9, "Conta 10"},
  };
  for (const Caso& c : casos) {
    an::ContextoDaAba ctx;
    ctx.nomesMostrados = c.nomesMostrados;
    ctx.pessoasVisiveis = c.pessoasVisiveis;
    EXPECT_EQ(ctx.quem(c.linha, c.i), c.esperado) << c.linha.dump() << " " << c.nomesMostrados << c.pessoasVisiveis;
  }
}

TEST_F(KitDasAbas, ClassBadgesTakeTheirToneAndAnUnknownIdShowsItself) {
  const std::vector<std::pair<std::string, const char*>> casos{
      {"real", "admin-tom-success"},       {"equipe", "admin-tom-brand"},        {"cortesia", "admin-tom-neutral"},
      {"teste_loja", "admin-tom-warning"}, {"revisao_loja", "admin-tom-warning"}, {"qa_interno", "admin-tom-warning"},
      {"visitante", "admin-tom-warning"},  {"classe_nova", "admin-tom-warning"},
  };
  for (const auto& [classe, tom] : casos) {
    GtkWidget* selo = g_object_ref_sink(an::seloClasse(classe));
    EXPECT_TRUE(temClasse(selo, tom)) << classe;
    EXPECT_EQ(teste::textoDe(teste::achar(selo, "admin-status-tag-texto")),
              zerezi::analytics_formatos::rotuloClasse(classe));
    g_object_unref(selo);
  }
  GtkWidget* linha = g_object_ref_sink(an::linhaClasse("qa_interno", "3"));
  EXPECT_TRUE(temClasse(teste::achar(linha, "admin-status-tag"), "admin-tom-warning"));
  EXPECT_EQ(teste::textoDe(teste::achar(linha, "analytics-linha-classe-texto")), "3");
  g_object_unref(linha);
}

TEST_F(KitDasAbas, RetentionCellsRoundTheValueAndTintByIt) {
  struct Caso {
    std::optional<double> v;
    std::string texto;
    double opacidade; // < 0: no tint
  };
  const std::vector<Caso> casos{
      {std::nullopt, "—", -1}, {0.0, "0%", 0.08}, {100.0, "100%", 0.63}, {42.6, "43%", 0.08 + 0.426 * 0.55},
      {250.0, "250%", 0.63}, // a stray value past 100 never tints past the full fill
  };
  for (const Caso& c : casos) {
    GtkWidget* cel = g_object_ref_sink(an::celulaRetencao(c.v));
    EXPECT_EQ(teste::textoDe(cel), c.texto);
    auto* opacidade = static_cast<double*>(g_object_get_data(G_OBJECT(cel), "opacidade"));
    if (c.opacidade < 0) {
      EXPECT_EQ(opacidade, nullptr);
    } else {
      ASSERT_NE(opacidade, nullptr) << c.texto;
      EXPECT_NEAR(*opacidade, c.opacidade, 1e-9) << c.texto;
    }
    g_object_unref(cel);
  }
}

TEST_F(KitDasAbas, PerDayColumnsWriteTheDayShortAndReadMissingValuesAsZero) {
  const std::vector<json> linhas{
      {{"dia", "2026-06-14"}, {"a", 3}, {"b", 1.5}},
      {{"dia", "ontem"}, {"a", "muitos"}},
      {{"b", nullptr}},
  };
  const auto colunas = an::porDia(linhas, {"a", "b"});
  ASSERT_EQ(colunas.size(), 3u);
  EXPECT_EQ(colunas[0].rotulo, "14/06");
  EXPECT_EQ(colunas[0].valores, (std::vector<double>{3, 1.5}));
  EXPECT_EQ(colunas[1].rotulo, "ontem");
  EXPECT_EQ(colunas[1].valores, (std::vector<double>{0, 0}));
  EXPECT_EQ(colunas[2].rotulo, "");
  EXPECT_EQ(colunas[2].valores, (std::vector<double>{0, 0}));
  EXPECT_TRUE(colunas[0].dica.empty());
}

// Five labels in a window `largura` wide: where each lands once laid out.
std::vector<GdkRectangle> duasEm(int largura) {
  GtkWidget* janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  std::vector<GtkWidget*> elementos;
  for (int i = 0; i < 5; ++i) {
    GtkWidget* l = gtk_label_new(("bloco " + std::to_string(i)).c_str());
    gtk_widget_set_size_request(l, 100, 40);
    elementos.push_back(l);
  }
  gtk_container_add(GTK_CONTAINER(janela), an::duas(elementos));
  gtk_window_set_default_size(GTK_WINDOW(janela), largura, 400);
  gtk_widget_show_all(janela);
  std::vector<GdkRectangle> r(5);
  // Laid out once the window has its width and the grid has settled on it.
  teste::esperarAte([&] {
    if (gtk_widget_get_allocated_width(janela) != largura) return false;
    for (int i = 0; i < 5; ++i) gtk_widget_get_allocation(elementos[i], &r[i]);
    const bool ladoALado = r[1].x > r[0].x;
    return ladoALado == (largura >= 760) && r[4].width > 1;
  });
  teste::esvaziar();
  for (int i = 0; i < 5; ++i) gtk_widget_get_allocation(elementos[i], &r[i]);
  gtk_widget_destroy(janela);
  return r;
}

TEST_F(KitDasAbas, TwoUpFromSevenHundredSixtyStackedBelow) {
  const auto largo = duasEm(760);
  EXPECT_EQ(largo[0].y, largo[1].y);
  EXPECT_EQ(largo[2].y, largo[3].y);
  EXPECT_GT(largo[2].y, largo[0].y);
  EXPECT_GT(largo[4].y, largo[2].y);
  EXPECT_GT(largo[1].x, largo[0].x);
  EXPECT_EQ(largo[4].x, largo[0].x);
  EXPECT_EQ(largo[0].width, largo[1].width) << "two equal halves";
  EXPECT_EQ(largo[4].width, largo[0].width) << "an odd last one keeps to its half";
  EXPECT_EQ(largo[1].x - (largo[0].x + largo[0].width), 12);

  const auto estreito = duasEm(759);
  for (int i = 1; i < 5; ++i) {
    EXPECT_EQ(estreito[i].x, estreito[0].x) << i;
    EXPECT_GT(estreito[i].y, estreito[i - 1].y) << i;
    EXPECT_EQ(estreito[i].width, 759) << "stretched to the full width";
  }
}

} // namespace
} // namespace teste_kit_das_abas
