// The start-up check over the process's settings and the feed on the fake
// service: 1200 ms after it is asked, once per process, the modal once per
// upgrade.
#include <gtest/gtest.h>

#include <glib.h>

#include <cstdlib>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "data/preferencias/store.hpp"
#include "llm/transportes/registry.hpp"
#include "novidades/novidades.hpp"
#include "rede/transporte_http.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/novidades_no_servico.hpp"

namespace {

using namespace zerezi;
using namespace std::chrono_literals;

fakes::ServicoDeConta* g_servico = nullptr;
fakes::NovidadesNoServico* g_feed = nullptr;
std::string g_pasta;

class AberturaDasNovidades : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    gchar* p = g_dir_make_tmp("abertura-novidades-XXXXXX", nullptr);
    g_pasta = p;
    g_free(p);
    g_servico = new fakes::ServicoDeConta(fakes::ServicoDeConta::ComTls{});
    g_feed = new fakes::NovidadesNoServico(*g_servico);
    transporte::clienteHttp() = [] { return g_servico->sessaoQueConfia(); };
    setenv("ZEREZI_NOVIDADES_URL", g_feed->endereco().c_str(), 1);
    // The harness marks every test; this program checks the check itself.
    unsetenv("ZEREZI_EM_TESTE");
    base::rodar(Store::instance().init(g_pasta + "/prefs.json"));
  }
  static void TearDownTestSuite() {
    base::rodar(Store::instance().persistido());
    delete g_feed;
    delete g_servico;
    std::filesystem::remove_all(g_pasta);
  }

  void SetUp() override {
    auto& prefs = Store::instance().preferencias();
    base::rodar(prefs.remover(kChaveDaVersaoVista));
    base::rodar(prefs.remover(kChaveDosAvisosVistos));
    base::rodar(prefs.remover(kChaveDaCopiaDasNovidades));
    registry::guardarVersao({"1.4.0", "7"});
    g_feed->normalizar();
    g_feed->publicarVersoes({fakes::NovidadesNoServico::versao("1.4.0", "quatro"),
                             fakes::NovidadesNoServico::versao("1.3.0", "três")});
    NovidadesDoZerezi::definirBoasVindasFeitas(true);
    NovidadesDoZerezi::instalarTelas(
        {.mostrar = [this](std::string lingua, std::vector<Novidade> r, std::function<void()> aoVerTodas)
             -> base::Tarefa<void> {
           linguas.push_back(lingua);
           std::vector<std::string> titulos;
           for (const auto& n : r) titulos.push_back(n.texto("pt").titulo);
           mostrados.push_back(titulos);
           EXPECT_TRUE(aoVerTodas);
           if (aoVerTodas) aoVerTodas();
           co_return;
         },
         .abrir = [this] { ++paginasAbertas; }});
  }
  void TearDown() override { NovidadesDoZerezi::instalarTelas({}); }

  void viu(const std::string& versao) {
    base::rodar(Store::instance().preferencias().gravar(kChaveDaVersaoVista, versao));
  }
  std::optional<std::string> versaoVista() { return Store::instance().preferencias().texto(kChaveDaVersaoVista); }

  std::vector<std::vector<std::string>> mostrados;
  std::vector<std::string> linguas;
  int paginasAbertas = 0;
};

using Lista = std::vector<std::string>;

TEST_F(AberturaDasNovidades, AfterAnUpgradeTheModalShowsOnceAndTheSeenVersionMoves) {
  viu("1.2.0");
  const auto inicio = std::chrono::steady_clock::now();
  base::rodar(NovidadesDoZerezi::conferir({}));
  EXPECT_GE(std::chrono::steady_clock::now() - inicio, 1200ms);
  ASSERT_EQ(mostrados.size(), 1u);
  EXPECT_EQ(mostrados[0], (Lista{"quatro (pt)", "três (pt)"}));
  EXPECT_EQ(paginasAbertas, 1) << "see-all opens the news page";
  EXPECT_EQ(versaoVista(), "1.4.0");

  base::rodar(NovidadesDoZerezi::conferir({}));
  EXPECT_EQ(mostrados.size(), 1u) << "not again for the same version";
}

TEST_F(AberturaDasNovidades, NothingForAFreshInstallAnUnknownVersionOrAPageGone) {
  NovidadesDoZerezi::definirBoasVindasFeitas(false);
  base::rodar(NovidadesDoZerezi::conferir({}));
  EXPECT_TRUE(mostrados.empty());
  EXPECT_EQ(versaoVista(), "1.4.0") << "a fresh installation takes this version as seen";

  SetUp();
  const int consultas = g_feed->consultas();
  registry::guardarVersao({"0.0.0", ""});
  base::rodar(NovidadesDoZerezi::conferir({}));
  EXPECT_TRUE(mostrados.empty());
  EXPECT_FALSE(versaoVista()) << "no decision without a known version";
  EXPECT_EQ(g_feed->consultas(), consultas) << "and no fetch either";

  registry::guardarVersao({"1.4.0", ""});
  base::rodar(NovidadesDoZerezi::conferir([] { return false; }));
  EXPECT_TRUE(mostrados.empty());
  EXPECT_FALSE(versaoVista());
}

TEST_F(AberturaDasNovidades, AFeedThatStallsStillShowsTheShippedNotesOfThisVersion) {
  // The bundle's own history has notes of the project's version.
  registry::guardarVersao(registry::informacaoDoPacote());
  const std::string atual = registry::versaoDoApp();
  g_feed->travar(8000ms);
  base::rodar(NovidadesDoZerezi::conferir({}));
  ASSERT_EQ(mostrados.size(), 1u);
  ASSERT_FALSE(mostrados[0].empty());
  EXPECT_EQ(versaoVista(), atual);
}

TEST_F(AberturaDasNovidades, TheStartUpCheckRunsOncePerProcessWhateverAsks) {
  viu("1.3.0");
  base::disparar(NovidadesDoZerezi::conferirNaAbertura(), "primeira");
  base::disparar(NovidadesDoZerezi::conferirNaAbertura(), "segunda, com a página refeita");
  EXPECT_TRUE(mostrados.empty()) << "nothing before the wait";
  ASSERT_TRUE(teste::esperarAte([&] { return versaoVista() == "1.4.0"; }, 10000ms));
  teste::esvaziar();
  EXPECT_EQ(mostrados.size(), 1u);
  EXPECT_EQ(linguas, Lista{NovidadesDoZerezi::lingua()});
  viu("1.3.0");
  base::disparar(NovidadesDoZerezi::conferirNaAbertura(), "terceira");
  teste::girar(1500ms);
  EXPECT_EQ(mostrados.size(), 1u);
}

} // namespace

namespace {

TEST_F(AberturaDasNovidades, WithoutTheScreensNothingIsFetchedOrDecided) {
  NovidadesDoZerezi::instalarTelas({});
  const int consultas = g_feed->consultas();
  base::rodar(NovidadesDoZerezi::conferir({}));
  EXPECT_EQ(g_feed->consultas(), consultas);
  EXPECT_FALSE(versaoVista());
}

} // namespace
