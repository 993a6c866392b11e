// Presence settings through a real settings file, and the pointer-to-gaze
// function.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "data/preferencias/armazem_de_preferencias.hpp"
#include "dazudirs/dazudirs_estado.hpp"
#include "dazudirs/presenca.hpp"
#include "dazudirs/registros.hpp"
#include "tests/data/preferencias/apoio.hpp"

namespace zerezi {
namespace {

base::Tarefa<std::optional<std::string>> lerDo(ArmazemDePreferencias* a, std::string chave) {
  co_return a->texto(chave);
}
base::Tarefa<void> gravarNo(ArmazemDePreferencias* a, std::string chave, std::string valor) {
  auto gravacao = a->gravar(chave, std::move(valor));
  co_await std::move(gravacao);
}

class Presenca : public ::testing::Test {
protected:
  void SetUp() override { abrir(); }
  void TearDown() override {
    DazudirsEstado::instance().usar({});
    DazudirsEstado::instance().dazudirs.clear();
  }

  // Opens the settings file again, as a new process would.
  void abrir() {
    if (armazem) base::rodar(armazem->persistido());
    armazem = base::rodar(ArmazemDePreferencias::abrir(pasta.caminho() + "/preferencias.json"));
    auto* a = armazem.get();
    DazudirsEstado::instance().usar({
        .contaAtual = [this] { return conta; },
        .lerPreferencia = [a](std::string k) { return lerDo(a, std::move(k)); },
        .gravarPreferencia = [a](std::string k, std::string v) { return gravarNo(a, std::move(k), std::move(v)); },
    });
    presenca = std::make_unique<PresencaDasDazudirs>(DazudirsEstado::instance());
  }

  teste::PastaTemporaria pasta;
  std::unique_ptr<ArmazemDePreferencias> armazem;
  std::unique_ptr<PresencaDasDazudirs> presenca;
  std::string conta = "conta-1";
};

TEST_F(Presenca, ReadsTheDefaultUntilLoadedAndKeepsEachAccountsOwnRecord) {
  EXPECT_EQ(presenca->ler("conta-1", "d1"), ConfiguracaoDePresenca{});

  const ConfiguracaoDePresenca noApp{ModoDePresenca::app, false, true, false, 60};
  const ConfiguracaoDePresenca noSistema{ModoDePresenca::sistema, true, false, true, 5};
  base::rodar(presenca->definir("conta-1", "d1", noApp));
  base::rodar(presenca->definir("conta-2", "d1", noSistema));

  abrir();
  EXPECT_EQ(presenca->ler("conta-1", "d1"), ConfiguracaoDePresenca{}) << "ler never loads";
  base::rodar(presenca->carregar("conta-1", "d1"));
  base::rodar(presenca->carregar("conta-2", "d1"));
  EXPECT_EQ(presenca->ler("conta-1", "d1"), noApp);
  EXPECT_EQ(presenca->ler("conta-2", "d1"), noSistema);
  EXPECT_EQ(presenca->ler("conta-1", "d2"), ConfiguracaoDePresenca{});
}

TEST_F(Presenca, SignedOutNeitherStoresNorLoads) {
  base::rodar(presenca->definir("", "d1", {ModoDePresenca::app}));
  base::rodar(presenca->definir("conta-1", "", {ModoDePresenca::app}));
  base::rodar(presenca->carregar("", "d1"));
  EXPECT_TRUE(armazem->chaves().empty());
  EXPECT_EQ(presenca->ler("", "d1"), ConfiguracaoDePresenca{});
}

TEST_F(Presenca, AStoredValueThatDoesNotDecodeReadsAsTheDefaultAndIsNotRetried) {
  const auto k = PresencaDasDazudirs::chave("conta-1", "d1");
  base::rodar(armazem->gravar(k, std::string("{não é json")));
  int avisos = 0;
  presenca->adicionarOuvinte([&] { ++avisos; });
  base::rodar(presenca->carregar("conta-1", "d1"));
  EXPECT_EQ(presenca->ler("conta-1", "d1"), ConfiguracaoDePresenca{});
  EXPECT_EQ(avisos, 1);

  base::rodar(armazem->gravar(k, ConfiguracaoDePresenca{ModoDePresenca::app}.toJson().dump()));
  base::rodar(presenca->carregar("conta-1", "d1"));
  EXPECT_EQ(presenca->ler("conta-1", "d1").modo, ModoDePresenca::conversa) << "one load per key per process";
}

TEST_F(Presenca, ADefinirBeforeTheLoadWinsOverWhatIsStored) {
  base::rodar(armazem->gravar(PresencaDasDazudirs::chave("conta-1", "d1"),
                              ConfiguracaoDePresenca{ModoDePresenca::sistema}.toJson().dump()));
  base::rodar(presenca->definir("conta-1", "d1", {ModoDePresenca::app}));
  base::rodar(presenca->carregar("conta-1", "d1"));
  EXPECT_EQ(presenca->ler("conta-1", "d1").modo, ModoDePresenca::app);
}

TEST_F(Presenca, ChoosingAModeNeedsTheSignedInAccountAndACompanionTheEngineHas) {
  DazudirsEstado::instance().dazudirs = {Dazudir::fromJson({{"id", "d1"}, {"nome", "Bit"}})};
  const std::string modoAntes = DazudirsEstado::instance().modoMascote;
  DazudirsEstado::instance().modoMascote = "desligado";
  base::rodar(presenca->escolherModo("conta-1", "outra", ModoDePresenca::app));
  base::rodar(presenca->escolherModo("conta-2", "d1", ModoDePresenca::app));
  conta.clear();
  base::rodar(presenca->escolherModo("", "d1", ModoDePresenca::app));
  EXPECT_TRUE(armazem->chaves().empty());
  EXPECT_EQ(DazudirsEstado::instance().modoMascote, "desligado");
  DazudirsEstado::instance().modoMascote = modoAntes;
}

TEST(ChaveDaPresenca, EncodesBothPartsSoEveryPairHasItsOwnKey) {
  EXPECT_EQ(PresencaDasDazudirs::chave("conta-1", "d1"), "dazudir-presenca:conta-1:d1");
  EXPECT_EQ(PresencaDasDazudirs::chave("a:b", "c/d"), "dazudir-presenca:a%3Ab:c%2Fd");
  EXPECT_EQ(PresencaDasDazudirs::chave("é ~*'()!", "x"), "dazudir-presenca:%C3%A9%20~*'()!:x");
  EXPECT_NE(PresencaDasDazudirs::chave("a:b", "c"), PresencaDasDazudirs::chave("a", "b:c"));
}

TEST(ConfiguracaoDePresencaJson, ReadsWhatIsStoredAndDefaultsTheRest) {
  struct Caso {
    const char* json;
    ConfiguracaoDePresenca esperada;
  };
  const Caso casos[] = {
      {R"({})", {}},
      {R"({"modo":"sistema","fixada":"sim"})", {ModoDePresenca::sistema, true}},
      {R"({"modo":"app","fixada":false,"direita":false,"baloes":false,"intervalo":120})",
       {ModoDePresenca::app, false, false, false, 120}},
      {R"({"modo":"janela","direita":0,"baloes":null,"intervalo":45})", {}},
      {R"({"modo":7,"intervalo":"15"})", {}},
      {R"({"intervalo":5.0})", {ModoDePresenca::conversa, true, true, true, 5}},
      {R"([1,2])", {}},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(ConfiguracaoDePresenca::fromJson(nlohmann::json::parse(c.json)), c.esperada) << c.json;
    EXPECT_EQ(ConfiguracaoDePresenca::fromJson(c.esperada.toJson()), c.esperada) << "round trip of " << c.json;
  }
  EXPECT_EQ(ConfiguracaoDePresenca{}.toJson(),
            nlohmann::json::parse(R"({"modo":"conversa","fixada":true,"direita":true,"baloes":true,"intervalo":30})"));
}

TEST(ConfiguracaoDePresencaJson, CopyWithKeepsTheEdge) {
  const ConfiguracaoDePresenca esquerda{ModoDePresenca::app, true, false, true, 30};
  const auto c = esquerda.copyWith({.modo = ModoDePresenca::sistema, .fixada = false, .intervaloAlertasMinutos = 15});
  EXPECT_EQ(c, (ConfiguracaoDePresenca{ModoDePresenca::sistema, false, false, true, 15}));
}

TEST(OlharParaCursor, OffsetFromTheCentreOver180PixelsClamped) {
  const RetanguloDaDazudir corpo{450, 250, 550, 350}; // centre (500, 300)
  const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
  struct Caso {
    PontoDaDazudir ponto;
    RetanguloDaDazudir corpo;
    PontoDaDazudir esperado;
  };
  const Caso casos[] = {
      {{500, 300}, corpo, {0, 0}},
      {{590, 300}, corpo, {0.5, 0}},
      {{500, -100}, corpo, {0, -1}},
      {{680, 300}, corpo, {1, 0}},
      {{590, 390}, corpo, {0.5, 0.5}},
      {{2000, 2000}, corpo, {1, 1}},
      {{inf, 300}, corpo, {0, 0}},
      {{500, nan}, corpo, {0, 0}},
      {{590, 300}, {500, 250, 500, 350}, {0, 0}},
      {{590, 300}, {450, 350, 550, 250}, {0, 0}},
  };
  for (const auto& c : casos) {
    const auto o = olharParaCursorDaDazudir(c.ponto, c.corpo);
    EXPECT_DOUBLE_EQ(o.x, c.esperado.x) << c.ponto.x << "," << c.ponto.y;
    EXPECT_DOUBLE_EQ(o.y, c.esperado.y) << c.ponto.x << "," << c.ponto.y;
  }
}

} // namespace
} // namespace zerezi
