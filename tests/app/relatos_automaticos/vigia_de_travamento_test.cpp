#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <vector>

#include "app/desktop/diagnostico_de_travamento.hpp"
#include "app/desktop/relato_automatico.hpp"
#include "base/vigia_de_travamento.hpp"
#include "tests/comum/laco.hpp"

using namespace std::chrono_literals;
using zerezi::DiagnosticoDeTravamento;
using zerezi::LacunaDoLaco;
using zerezi::Travamento;
using zerezi::VigiaDeTravamento;

namespace {

// A watchdog on a clock the test moves, in milliseconds.
struct VigiaDeTeste {
  VigiaDeTravamento v;
  std::int64_t agoraMs = 1000;
  std::vector<std::chrono::milliseconds> vistos;
  std::vector<LacunaDoLaco> relatados;

  VigiaDeTeste() {
    v.relogio = [this] { return agoraMs * 1000; };
    v.aoTravar = [this](std::chrono::milliseconds d) { vistos.push_back(d); };
    v.aoRelatar = [this](const LacunaDoLaco& l) { relatados.push_back(l); };
    v.tique(agoraMs);
  }
  void bater(std::int64_t depoisDeMs) {
    agoraMs += depoisDeMs;
    v.tique(agoraMs);
  }
};

} // namespace

TEST(VigiaDeTravamento, WhichLateTicksAreExamined) {
  struct Caso {
    std::int64_t lacunaMs;
    std::optional<std::int64_t> atraso;
  };
  const Caso casos[] = {
      {250, std::nullopt},  {2249, std::nullopt}, {2250, 2000},
      {5000, 4750},         {60000, 59750},       {61000, std::nullopt}, // a suspended laptop
  };
  for (const auto& c : casos) {
    VigiaDeTeste t;
    t.bater(c.lacunaMs);
    if (c.atraso) {
      ASSERT_EQ(t.vistos.size(), 1u) << c.lacunaMs;
      EXPECT_EQ(t.vistos[0].count(), *c.atraso);
      EXPECT_TRUE(t.v.relatoPendente());
    } else {
      EXPECT_TRUE(t.vistos.empty()) << c.lacunaMs;
      EXPECT_FALSE(t.v.relatoPendente());
    }
  }
}

TEST(VigiaDeTravamento, TheWindowsLifeCycleDecidesWhetherAGapCounts) {
  {
    VigiaDeTeste t;
    t.v.mudouCicloDeVida("resumed"); // at the exact time of the previous tick
    t.bater(3000);
    EXPECT_TRUE(t.vistos.empty()) << "changed during the gap";
  }
  {
    VigiaDeTeste t;
    t.agoraMs -= 1;
    t.v.mudouCicloDeVida("hidden");
    t.agoraMs += 1;
    t.bater(3000);
    EXPECT_TRUE(t.vistos.empty()) << "a hidden window";
  }
  for (const char* vida : {"resumed", "inactive"}) {
    VigiaDeTeste t;
    t.agoraMs -= 1;
    t.v.mudouCicloDeVida(vida);
    t.agoraMs += 1;
    t.bater(3000);
    EXPECT_EQ(t.vistos.size(), 1u) << vida;
  }
}

TEST(VigiaDeTravamento, ReportsTheLastOfTwoStallsWithItsStepFramesAndWorstTimes) {
  VigiaDeTeste t;
  t.bater(250);
  t.agoraMs += 40;
  t.v.marcar("persistir");
  t.agoraMs -= 40;
  t.v.registrarFimDeQuadro((t.agoraMs + 100) * 1000);
  t.v.registrarTempos((t.agoraMs + 100) * 1000, 1200, 30);
  t.v.registrarFimDeQuadro((t.agoraMs + 200) * 1000);
  t.bater(2800);
  t.v.registrarTempos(t.agoraMs * 1000, 15, 900); // drawn while the report waits
  t.bater(3500);                                   // stalled again before the report ran
  ASSERT_EQ(t.vistos.size(), 2u);
  ASSERT_TRUE(teste::esperarAte([&] { return !t.relatados.empty(); }, 4000ms));
  teste::girar(200ms);
  ASSERT_EQ(t.relatados.size(), 1u) << "only the later gap";
  const LacunaDoLaco& l = t.relatados[0];
  EXPECT_EQ(l.atraso, 3250ms);
  EXPECT_EQ(l.etapa, "persistir");
  EXPECT_EQ(l.etapaAposMs, -2760) << "marked before the previous tick";
  EXPECT_EQ(l.quadros, 0);
  EXPECT_EQ(l.piorDesenhoMs, 900);
  EXPECT_EQ(l.piorMontagemMs, 15) << "the first frame lies before the window of the later gap";
}

TEST(VigiaDeTravamento, FramesOfTheGapAndTheStepAfterThePreviousTick) {
  VigiaDeTeste t;
  const std::int64_t antes = t.agoraMs;
  t.v.registrarFimDeQuadro(antes * 1000); // the previous tick's own frame is not in the gap
  t.v.registrarFimDeQuadro((antes + 10) * 1000);
  t.v.registrarFimDeQuadro((antes + 3000) * 1000);
  t.agoraMs += 40;
  t.v.marcar("laco");
  t.agoraMs = antes;
  t.bater(3000);
  t.agoraMs += 2000;
  ASSERT_TRUE(teste::esperarAte([&] { return !t.relatados.empty(); }, 4000ms));
  EXPECT_EQ(t.relatados[0].quadros, 2);
  EXPECT_EQ(t.relatados[0].etapaAposMs, 40);
}

TEST(Travamento, WhereAndWhetherItIsAStall) {
  struct Caso {
    std::int64_t atraso, montagem, desenho;
    const char* vida;
    int quadros;
    const char* onde;
    bool indica;
  };
  const Caso casos[] = {
      {3000, 1400, 0, "resumed", 0, "fora_do_quadro", true},
      {3000, 1500, 0, "resumed", 0, "quadro", true},
      {3000, 1999, 1999, "inactive", 3, "quadro", false},
      {3000, 1999, 2000, "inactive", 3, "quadro", true},
      {3000, 10, 10, "inactive", 0, "fora_do_quadro", true},
      {3000, 10, 10, "", 3, "fora_do_quadro", true},
  };
  for (const auto& c : casos) {
    Travamento t;
    t.atraso = std::chrono::milliseconds(c.atraso);
    t.piorMontagemMs = c.montagem;
    t.piorDesenhoMs = c.desenho;
    t.vida = c.vida;
    t.quadros = c.quadros;
    EXPECT_EQ(t.onde(), c.onde) << c.montagem;
    EXPECT_EQ(t.indicaTravamento(), c.indica) << c.vida << " " << c.desenho;
  }
}

TEST(Travamento, TheSummaryLine) {
  Travamento t;
  t.atraso = 3120ms;
  t.etapa = "persistir";
  t.etapaAposMs = 40;
  t.vida = "resumed";
  t.retrato = {{"gerando", "1"}, {"mensagens", "38"}, {"cartoes", "4"}, {"maior_tokens", "5200"}, {"conversas", "61"}};
  t.memoriaMb = 412;
  t.terminais = 1;
  t.programa = "npm";
  t.maiorRolagem = 1000;
  EXPECT_EQ(t.resumo(), "tela parada 3120 ms · onde=fora_do_quadro etapa=persistir@40ms quadros=0 vida=resumed "
                        "mont=0 des=0 gerando=1 mensagens=38 cartoes=4 maior_tokens=5200 conversas=61 mem=412 "
                        "a11y=0 term=1 cmd=npm rolagem_max=1000 esperando_tela=0 omitidos_tela=0");
  Travamento vazio;
  vazio.atraso = 2000ms;
  vazio.acessibilidade = true;
  EXPECT_EQ(vazio.resumo(), "tela parada 2000 ms · onde=fora_do_quadro etapa=- quadros=0 vida=- mont=0 des=0  "
                            "mem=0 a11y=1 term=0 cmd=- rolagem_max=0 esperando_tela=0 omitidos_tela=0");
}

TEST(Travamento, TheSnapshotKeepsItsOrderAndWritesBooleansAsDigits) {
  auto& v = VigiaDeTravamento::instance();
  v.retrato = [] {
    return nlohmann::json{{"conversas", 61}, {"gerando", true}, {"mensagens", 38}, {"cartoes", 4}, {"maior_tokens", 5}};
  };
  LacunaDoLaco l;
  l.atraso = 3000ms;
  const Travamento t = DiagnosticoDeTravamento::diagnostico(l);
  EXPECT_NE(t.resumo().find(" gerando=1 mensagens=38 cartoes=4 maior_tokens=5 conversas=61 mem="), std::string::npos)
      << t.resumo();
  EXPECT_GT(t.memoriaMb, 0);
  v.retrato = []() -> nlohmann::json { throw std::runtime_error("sem estado"); };
  EXPECT_TRUE(DiagnosticoDeTravamento::diagnostico(l).retrato.empty()) << "a failing hook gives nothing";
  v.retrato = nullptr;
}

TEST(NomeDoPrograma, TheShortNameOfACommandsProgram) {
  const std::pair<const char*, const char*> casos[] = {
      {"cd -- '/home/ana/it'\"'\"'s' && NPM.CMD run build", "npm"},
      {R"("C:\nodejs\node.exe" server.js)", "node"},
      {R"('/usr/local/bin/Deno' run x.ts)", "deno"},
      {"Set-Location -LiteralPath 'C:\\x''y'; pwsh -c ls", "pwsh"},
      {"./build.sh --fast", "outro"},
      {"git|grep x", "git"},
      {"  python3 -m pytest  ", "python3"},
      {"", ""},
      {"   ", ""},
      {"cd -- '/tmp' && ", ""},
  };
  for (const auto& [comando, nome] : casos) EXPECT_EQ(DiagnosticoDeTravamento::nomeDoPrograma(comando), nome) << comando;
}

TEST(DiagnosticoDeTravamento, AtMostTwoReportsPerRunAndNoneForABackgroundWindow) {
  DiagnosticoDeTravamento::esquecerExecucao();
  zerezi::RelatoAutomatico::esquecerExecucao();
  const auto antes = zerezi::RelatoAutomatico::contagem()["ui_travada"];
  Travamento fundo;
  fundo.atraso = 2500ms;
  fundo.vida = "inactive";
  fundo.quadros = 5;
  DiagnosticoDeTravamento::relatar(fundo);
  EXPECT_EQ(DiagnosticoDeTravamento::travamentos(), 0);
  for (int i = 0; i < 3; ++i) {
    Travamento t;
    t.atraso = std::chrono::milliseconds(2500 + 1000 * i);
    t.etapa = "etapa" + std::string(1, static_cast<char>('a' + i));
    DiagnosticoDeTravamento::relatar(t);
  }
  EXPECT_EQ(DiagnosticoDeTravamento::travamentos(), 3);
  EXPECT_EQ(DiagnosticoDeTravamento::maiorAtraso(), 4500ms);
  EXPECT_EQ(DiagnosticoDeTravamento::relatosMandados(), 2);
  EXPECT_EQ(zerezi::RelatoAutomatico::contagem()["ui_travada"], antes + 2);
  teste::esvaziar();
  DiagnosticoDeTravamento::esquecerExecucao();
  zerezi::RelatoAutomatico::esquecerExecucao();
}
