// What the profile page draws from what it read: the masked key, the usage
// bars, the activity summary, relative times and the tiles' subtitles.
#include <gtest/gtest.h>

#include <ctime>

#include <nlohmann/json.hpp>

#include "app/perfil/regras_do_perfil.hpp"
#include "sync/zu_registros.hpp"

using namespace zerezi;
using namespace zerezi::perfil;
using nlohmann::json;

namespace {

const std::string kBolinhas = "\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022";

TEST(ChaveMascarada, ShowsOnlyTheEndsOfALongKeyAndNothingOfAShortOne) {
  EXPECT_EQ(chaveMascarada("sk-zu-abcdef1234"), "sk-zu-a" + kBolinhas + "1234");
  EXPECT_EQ(chaveMascarada("abcdefghijkl"), "abcdefg" + kBolinhas + "ijkl") << "12 characters: 7 + 12 + 4";
  EXPECT_EQ(chaveMascarada("abcdefghijk"), kBolinhas) << "11 characters: bullets alone";
  EXPECT_EQ(chaveMascarada(""), kBolinhas);
  // Counted in characters, never cutting one in half.
  EXPECT_EQ(chaveMascarada("ééééééééééééé"), "ééééééé" + kBolinhas + "éééé");
}

TEST(BarraDeUso, FractionPercentageAndTheHighMark) {
  struct Caso {
    std::int64_t usado, limite;
    double fracao;
    int porcento;
    bool alta;
  } casos[] = {
      {40, 50, 0.8, 80, true},  {39, 50, 0.78, 78, false}, {60, 50, 1.0, 100, true},
      {5, 0, 0.0, 0, false},    {5, -3, 0.0, 0, false},    {1, 200, 0.005, 1, false}, // 0.5 rounds away from zero
      {-4, 10, 0.0, 0, false},
  };
  for (const auto& c : casos) {
    const Barra b = barraDeUso(c.usado, c.limite);
    EXPECT_DOUBLE_EQ(b.fracao, c.fracao) << c.usado << "/" << c.limite;
    EXPECT_EQ(b.porcento, c.porcento) << c.usado << "/" << c.limite;
    EXPECT_EQ(b.alta, c.alta) << c.usado << "/" << c.limite;
  }
}

TEST(Atividade, TimeOnlineDropsFractionsAndToleratesOddValues) {
  const std::pair<json, std::string> casos[] = {
      {{{"segundos_online", 59}}, "0min"},       {{{"segundos_online", 3660}}, "1h 1min"},
      {{{"segundos_online", 7199.9}}, "1h 59min"}, {json::object(), "0min"},
      {{{"segundos_online", "muito"}}, "0min"},  {{{"segundos_online", nullptr}}, "0min"},
  };
  for (const auto& [atividade, esperado] : casos) EXPECT_EQ(tempoOnline(atividade), esperado) << atividade.dump();
}

TEST(Atividade, ListsTakeTheFirstEntriesAndSkipWhatIsNotAMap) {
  const json a = {{"linguagens", json::array({{{"linguagem", "C++"}}, "solto", {{"linguagem", "Go"}},
                                              {{"linguagem", 3}}, {{"linguagem", "Rust"}}, {{"linguagem", "Lua"}}})},
                  {"modelos", "não é lista"}};
  EXPECT_EQ(juntar(nomesDaAtividade(a, "linguagens", "linguagem", 4), " · "), "C++ · Go · 3")
      << "the first four entries, the text one skipped, a number in its text form";
  EXPECT_TRUE(nomesDaAtividade(a, "modelos", "modelo", 3).empty());
  EXPECT_TRUE(nomesDaAtividade(json::object(), "modelos", "modelo", 3).empty());
  EXPECT_TRUE(nomesDaAtividade(json("x"), "modelos", "modelo", 3).empty());
}

TEST(Quando, RelativeTextsAndTheDayMonthForm) {
  const std::int64_t agora = 1'700'000'000'000;
  EXPECT_EQ(quando(0, agora), "nunca");
  EXPECT_EQ(quando(agora - 30'000, agora), "agora");
  EXPECT_EQ(quando(agora + 600'000, agora), "agora") << "a moment in the future";
  EXPECT_EQ(quando(agora - 59 * 60'000, agora), "há 59 min");
  EXPECT_EQ(quando(agora - 23 * 3'600'000, agora), "há 23 h");
  const std::int64_t antes = agora - 25 * 3'600'000;
  const std::time_t s = antes / 1000;
  std::tm local{};
  localtime_r(&s, &local);
  char esperado[32];
  std::snprintf(esperado, sizeof esperado, "%02d/%02d %02d:%02d", local.tm_mday, local.tm_mon + 1, local.tm_hour,
                local.tm_min);
  EXPECT_EQ(quando(antes, agora), esperado);
}

TEST(Subtitulos, SingularPluralAndTheMissingCount) {
  EXPECT_EQ(subtituloDosAparelhos(std::nullopt), "Onde a sua conta está sendo usada");
  EXPECT_EQ(subtituloDosAparelhos(0), "0 \u00B7 Onde a sua conta está sendo usada");
  EXPECT_EQ(subtituloDaMemoria(true, 1), "1 lembrança sobre você");
  EXPECT_EQ(subtituloDaMemoria(true, 0), "0 lembranças sobre você");
  EXPECT_EQ(subtituloDaMemoria(false, 7), "desligada");
  EXPECT_EQ(subtituloDosProvedores(1), "1 configurado");
  EXPECT_EQ(subtituloDosProvedores(2), "2 configurados");
  EXPECT_EQ(subtituloDoTempoReal({.ligado = false, .aoVivo = true}), "desligado — só sincroniza quando você pedir");
  EXPECT_EQ(subtituloDoTempoReal({.ligado = true, .aoVivo = false}), "ligado — conectando...");
  EXPECT_EQ(subtituloDoTempoReal({.ligado = true, .aoVivo = true}),
            "ligado — o que muda na conta aparece aqui na hora");
}

TEST(Sync, ProgressAndTheNoticeAfterwards) {
  EXPECT_EQ(progressoDaSync(0, 2, 6), "Conferindo histórico... 2/6");
  EXPECT_EQ(progressoDaSync(1, 2, 6), "Baixando... 1 conversa");
  EXPECT_EQ(progressoDaSync(4, 0, 0), "Baixando... 4 conversas");
  EXPECT_EQ(progressoDaSync(0, 0, 6), "Conectando histórico...");
  EXPECT_EQ(avisoDaSync(1), "1 conversa baixada.");
  EXPECT_EQ(avisoDaSync(3), "3 conversas baixadas.");
  EXPECT_EQ(avisoDaSync(0), "Tudo já estava atualizado.");
}

TEST(CorDoRotulo, SixHexDigitsWithOrWithoutHashElseTeal) {
  const std::pair<const char*, std::uint32_t> casos[] = {
      {"#FF8800", 0xFF8800u}, {"ff8800", 0xFF8800u}, {"#abc", kTurquesa},
      {"#12345g", kTurquesa}, {"", kTurquesa},       {"#1234567", kTurquesa},
  };
  for (const auto& [cor, esperada] : casos) EXPECT_EQ(corDoRotulo(cor), esperada) << cor;
}

TEST(Identidade, NameMarkerPlanLabelAndGoogleEmail) {
  ZuAccount conta;
  EXPECT_EQ(nomeExibido(nullptr, ""), "Você");
  EXPECT_EQ(nomeExibido(nullptr, "Bia"), "Bia");
  EXPECT_EQ(nomeExibido(&conta, "Bia"), "Bia") << "an account without a name falls back";
  conta.nome = "Ana";
  EXPECT_EQ(nomeExibido(&conta, "Bia"), "Ana");

  EXPECT_EQ(marcadorDaConta("ana@x.com", true), "ana@x.com|true");
  EXPECT_NE(marcadorDaConta("ana@x.com", true), marcadorDaConta("ana@x.com", false));

  conta.plan = "pro";
  EXPECT_EQ(rotuloDoPlano(conta), "pro");
  conta.bruto = json{{"plan", "admin"}, {"plan_label", "Administrador"}}.dump();
  EXPECT_EQ(rotuloDoPlano(conta), "Administrador");

  EXPECT_EQ(emailDoGoogle(json{{"conectado", true}, {"email", " ana@gmail.com "}}), "ana@gmail.com");
  EXPECT_EQ(emailDoGoogle(json{{"conectado", true}, {"email", "  "}}), std::nullopt);
  EXPECT_EQ(emailDoGoogle(json{{"conectado", false}, {"email", "ana@gmail.com"}}), std::nullopt);
  EXPECT_EQ(emailDoGoogle(json{{"conectado", true}}), std::nullopt);
}

} // namespace
