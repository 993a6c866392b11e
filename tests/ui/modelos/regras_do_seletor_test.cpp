#include "ui/modelos/regras_do_seletor.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/estado/familias/provedores.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/provider_profile.hpp"
#include "data/registros/valor_json.hpp"
#include "tests/comum/estado_teste.hpp"
#include "ui/menus/largura.hpp"

using namespace zerezi;
using namespace zerezi::seletor_modelo;
using nlohmann::ordered_json;
using Lista = std::vector<std::string>;

namespace {

TEST(RegrasDoSeletor, LevelWordsAndPhrases) {
  EXPECT_EQ(rotuloDoNivelDeRaciocinio("xhigh"), "muito");
  EXPECT_EQ(fraseDoNivelDeRaciocinio("off"), "responde direto, o mais rápido");
  EXPECT_EQ(rotuloDoNivelDeRaciocinio("turbo"), "Turbo");
  EXPECT_EQ(fraseDoNivelDeRaciocinio("turbo"), "");
  EXPECT_EQ(rotuloDoNivelDeRaciocinio(""), "automático");
  EXPECT_EQ(_maiuscula("ao máximo"), "Ao máximo");
  EXPECT_EQ(_maiuscula("é"), "É");
}

TEST(RegrasDoSeletor, BadgesKeepTheServersSealAndAddCreditOnce) {
  const ordered_json ambos = {{"selo", " crédito "}, {"credito", true}};
  const ordered_json novo = {{"selo", "novo"}, {"cobranca", "credito"}};
  const ordered_json nada = {{"selo", "  "}, {"credito", "sim"}};
  const ordered_json lista = ordered_json::array({1});
  EXPECT_EQ(selosDoModelo(&ambos), (Lista{"crédito"}));
  EXPECT_EQ(selosDoModelo(&novo), (Lista{"novo", "crédito"}));
  EXPECT_TRUE(selosDoModelo(&nada).empty());
  EXPECT_TRUE(selosDoModelo(&lista).empty());
  EXPECT_TRUE(selosDoModelo(nullptr).empty());
}

TEST(RegrasDoSeletor, TheSliderChoosesAtTheEndOfADragOrAtOnceOtherwise) {
  ControleDoNivel c;
  c.definir({"off", "low", "medium", "high"}, "low");
  EXPECT_EQ(c.indiceMostrado(), 1u);
  c.inicioDoArrasto();
  EXPECT_FALSE(c.mudou(2));
  EXPECT_FALSE(c.mudou(3.2));
  EXPECT_EQ(c.indiceMostrado(), 3u) << "the label follows the thumb";
  EXPECT_FALSE(c.mudou(9));
  EXPECT_EQ(c.fimDoArrasto(2.6), std::optional<std::string>("high"));
  EXPECT_FALSE(c.arrastando());
  EXPECT_EQ(c.indiceMostrado(), 1u) << "back to the chosen level until it is stored";

  EXPECT_EQ(c.mudou(0.4), std::optional<std::string>("off"));
  EXPECT_FALSE(c.mudou(1.2)) << "the same level is not chosen again";
  c.inicioDoArrasto();
  EXPECT_FALSE(c.fimDoArrasto(1));

  c.definir({"a", "b"}, "fora");
  EXPECT_EQ(c.indiceMostrado(), 0u);
  c.definir({}, "");
  EXPECT_FALSE(c.mudou(0));
}

TEST(RegrasDoSeletor, TheDropdownFitsTheWindow) {
  EXPECT_EQ(largura::alturaDoDropdown(580, 1000), 580);
  EXPECT_EQ(largura::alturaDoDropdown(580, 500), 500 - 2 * largura::kMargemDaJanela);
  EXPECT_EQ(largura::alturaDoDropdown(580, 100), 160);
  EXPECT_EQ(largura::alturaDoDropdown(120, 100), 120);
}

struct Secoes : teste::EstadoTeste {
  ProviderProfile& provedor(const std::string& id, Lista modelos, ordered_json info = ordered_json::object()) {
    ProviderProfile p(id);
    p.name = id;
    p.models = std::move(modelos);
    p.modelInfo = ValorJson(std::move(info));
    provedoresEMotores(*estado).providers.push_back(std::move(p));
    return provedoresEMotores(*estado).providers.back();
  }
};

TEST_F(Secoes, CandidatesFollowTheVisibleFilterTheModeAndTheText) {
  auto& p = provedor("p", {"gpt-4o", "claude-3", "llama3", "Éter-1"},
                     {{"llama3", {{"rotulo", "Lhama Grande"}}}, {"claude-3", {{"rotulo", "Ópera Ágil"}}}});
  p.modelosVisiveis = Lista{"gpt-4o", "llama3", "Éter-1"};
  auto& casa = provedor("casa", {"Zerezi", "Tovrin", "extra"});
  casa.presetId = "zerezi";
  const ProviderProfile& pp = provedoresEMotores(*estado).providers[0];
  const ProviderProfile& pc = provedoresEMotores(*estado).providers[1];

  EXPECT_EQ(candidatos(*estado, pp, nullptr, "", false), (Lista{"gpt-4o", "llama3", "Éter-1"}));
  EXPECT_EQ(candidatos(*estado, pp, nullptr, "", true), (Lista{"gpt-4o", "claude-3", "llama3", "Éter-1"}));
  EXPECT_EQ(candidatos(*estado, pp, nullptr, "grande", false), (Lista{"llama3"})) << "found by its label";
  EXPECT_EQ(candidatos(*estado, pp, nullptr, "4o", false), (Lista{"gpt-4o"}));
  EXPECT_EQ(candidatos(*estado, pp, nullptr, "éter", false), (Lista{"Éter-1"})) << "an accented capital in the id";
  EXPECT_EQ(candidatos(*estado, pp, nullptr, "ópera", true), (Lista{"claude-3"})) << "and in the label";
  EXPECT_EQ(contagem(pp), "3/4 modelos");
  EXPECT_EQ(contagem(pc), "3 modelos");

  EXPECT_EQ(candidatos(*estado, pc, nullptr, "", false), (Lista{"Zerezi", "extra"}));
  Conversation codigo(NucleoDoEstado::newId(), "", "casa", "Tovrin", "t", 1, 1);
  codigo.codigo = true;
  EXPECT_EQ(candidatos(*estado, pc, &codigo, "", false), (Lista{"Tovrin", "extra"}));
}

TEST_F(Secoes, SummaryAndWhenTheReasoningCardShows) {
  provedor("a", {"m1", "m2"}, {{"m2", {{"capacidades", {{"raciocinio", false}}}}}, {"m3", {{"levels", {"high"}}}}});
  provedor("b", {"x"});
  EXPECT_EQ(resumo(*estado, nullptr, ""), "3 \u00B7 Modelos") << "no current model: every model counts";

  Conversation c(NucleoDoEstado::newId(), "", "a", "m1", "t", 1, 1);
  EXPECT_EQ(resumo(*estado, &c, "high"), "m1 \u00B7 bastante");
  EXPECT_EQ(resumo(*estado, &c, ""), "m1");
  EXPECT_TRUE(modeloEscolheRaciocinio(*estado, &c));
  c.zu = true;
  EXPECT_FALSE(modeloEscolheRaciocinio(*estado, &c));
  c.zu = false;
  c.model = "m2";
  EXPECT_FALSE(modeloEscolheRaciocinio(*estado, &c));
  c.model = "m3";
  EXPECT_FALSE(modeloEscolheRaciocinio(*estado, &c)) << "a single level";
}

} // namespace
