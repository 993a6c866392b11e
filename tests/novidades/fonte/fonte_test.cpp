// The news source over the feed on the fake service (HTTPS), the copy kept
// in the settings and the shipped history.
#include <gtest/gtest.h>

#include <glib.h>

#include <cstdlib>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "data/preferencias/armazem_de_preferencias.hpp"
#include "novidades/fonte.hpp"
#include "rede/transporte_http.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/fakes/novidades_no_servico.hpp"

namespace {

using namespace zerezi;
using namespace std::chrono_literals;
using nlohmann::json;

class FonteDasNovidades : public ::testing::Test {
protected:
  FonteDasNovidades() {
    gchar* p = g_dir_make_tmp("fonte-novidades-XXXXXX", nullptr);
    pasta = p;
    g_free(p);
    // The shipped history of this test, out of order on purpose.
    std::filesystem::create_directories(pasta + "/assets/novidades");
    teste::escreverArquivo(pasta + "/assets/novidades/history.json",
                           json::array({{{"version", "1.0.0"}, {"title", "local 1.0"}},
                                        {{"version", "1.3.0"}, {"title", "local 1.3"}},
                                        {{"version", "1.1.0"}, {"title", "local 1.1"}}})
                               .dump());
    const char* antes = std::getenv("ZEREZI_BUNDLE");
    bundleAntes = antes ? antes : "";
    setenv("ZEREZI_BUNDLE", pasta.c_str(), 1);
    fabricaAntes = transporte::clienteHttp();
    transporte::clienteHttp() = [this] { return servico.sessaoQueConfia(); };
    prefs = std::make_unique<ArmazemDePreferencias>(pasta + "/prefs.json");
    fonte = {.asset = "novidades/history.json",
             .url = feed.endereco(),
             .limite = 4000ms,
             .buscar = buscarNovidadesNaRede,
             .preferencias = [this]() -> ArmazemDePreferencias& { return *prefs; }};
  }
  ~FonteDasNovidades() override {
    base::rodar(prefs->persistido());
    transporte::clienteHttp() = fabricaAntes;
    if (bundleAntes.empty()) unsetenv("ZEREZI_BUNDLE");
    else setenv("ZEREZI_BUNDLE", bundleAntes.c_str(), 1);
    std::filesystem::remove_all(pasta);
  }

  std::vector<std::string> titulos() {
    std::vector<std::string> fora;
    for (const auto& n : base::rodar(fonte.carregar())) fora.push_back(n.texto("pt").titulo);
    return fora;
  }

  fakes::ServicoDeConta servico{fakes::ServicoDeConta::ComTls{}};
  fakes::NovidadesNoServico feed{servico};
  std::string pasta;
  std::string bundleAntes;
  transporte::FabricaDeClientes fabricaAntes;
  std::unique_ptr<ArmazemDePreferencias> prefs;
  FonteNovidades fonte;
};

using Lista = std::vector<std::string>;

TEST_F(FonteDasNovidades, RemoteEntriesMergeWithTheShippedOnesAndBecomeTheStoredCopy) {
  feed.publicarVersoes({fakes::NovidadesNoServico::versao("1.3.0", "remota 1.3"),
                        fakes::NovidadesNoServico::versao("1.4.0", "remota 1.4")});
  EXPECT_EQ(titulos(), (Lista{"remota 1.4 (pt)", "remota 1.3 (pt)", "local 1.1", "local 1.0"}));
  ASSERT_EQ(feed.consultas(), 1);
  EXPECT_EQ(servico.pedidos().back().metodo, "GET");
  const auto copia = prefs->texto(kChaveDaCopiaDasNovidades);
  ASSERT_TRUE(copia);
  EXPECT_NE(copia->find("remota 1.4"), std::string::npos);
}

TEST_F(FonteDasNovidades, AFailingFeedFallsBackToTheStoredCopyAndLeavesIt) {
  feed.publicarVersoes({fakes::NovidadesNoServico::versao("1.4.0", "guardada")});
  ASSERT_EQ(titulos().front(), "guardada (pt)");
  const auto guardada = prefs->texto(kChaveDaCopiaDasNovidades);

  struct Caso {
    const char* nome;
    std::function<void()> quebrar;
  };
  const Caso casos[] = {
      {"404", [&] { feed.responder404(); }},
      {"garbage", [&] { feed.responderLixo(); }},
      {"an empty feed", [&] { feed.publicarVersoes({}); }},
  };
  for (const auto& c : casos) {
    feed.normalizar();
    c.quebrar();
    EXPECT_EQ(titulos(), (Lista{"guardada (pt)", "local 1.3", "local 1.1", "local 1.0"})) << c.nome;
    EXPECT_EQ(prefs->texto(kChaveDaCopiaDasNovidades), guardada) << c.nome;
  }
}

TEST_F(FonteDasNovidades, AFeedThatStallsPastFourSecondsGivesWayToTheStoredCopy) {
  feed.publicarVersoes({fakes::NovidadesNoServico::versao("1.4.0", "guardada")});
  ASSERT_EQ(titulos().front(), "guardada (pt)");
  feed.publicarVersoes({fakes::NovidadesNoServico::versao("9.0.0", "tarde demais")});
  feed.travar(8000ms);
  // Had the limit not ended the fetch, the late answer would lead the list.
  EXPECT_EQ(titulos().front(), "guardada (pt)");
  EXPECT_EQ(prefs->texto(kChaveDaCopiaDasNovidades)->find("tarde demais"), std::string::npos);
}

TEST_F(FonteDasNovidades, WithNothingElseTheShippedHistoryComesInItsOwnOrder) {
  feed.travar(8000ms);
  fonte.limite = 300ms;
  EXPECT_EQ(titulos(), (Lista{"local 1.0", "local 1.3", "local 1.1"}));
  base::rodar(prefs->gravar(kChaveDaCopiaDasNovidades, std::string("não é json")));
  EXPECT_EQ(titulos(), (Lista{"local 1.0", "local 1.3", "local 1.1"})) << "an unreadable stored copy";
  fonte.asset = "novidades/nao-existe.json";
  EXPECT_EQ(titulos(), Lista{});
}

TEST_F(FonteDasNovidades, OnlyTheSettingsStoreFailsTheLoad) {
  fonte.preferencias = []() -> ArmazemDePreferencias& { throw std::runtime_error("sem configurações"); };
  EXPECT_THROW(base::rodar(fonte.carregar()), std::runtime_error);
  EXPECT_EQ(base::rodar(fonte.carregar(prefs.get())).size(), 3u) << "a store handed in serves";
}

} // namespace
