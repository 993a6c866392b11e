#include "core/projetos/projetos.hpp"

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>

#include <glib.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "base/fluxo.hpp"
#include "core/projetos/diario_de_conexoes.hpp"
#include "data/preferencias/store.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/comum/store_nos_servicos.hpp"

namespace zerezi {
namespace {

using nlohmann::json;

Projeto ssh(std::string nome, std::string usuario, std::string host, int porta = 22, std::string caminho = "/srv") {
  Projeto p;
  p.nome = std::move(nome);
  p.onde = OndeMora::ssh;
  p.usuario = std::move(usuario);
  p.host = std::move(host);
  p.porta = porta;
  p.caminho = std::move(caminho);
  return p;
}

Projeto local(std::string nome, std::string caminho) {
  Projeto p;
  p.nome = std::move(nome);
  p.caminho = std::move(caminho);
  p.dono = "maquina";
  return p;
}

TEST(ProjetoTest, IdentitiesIgnoreCaseOfSshPlaceButCatalogueKeepsUserCase) {
  const auto bob = ssh("a", "Bob", "Example");
  const auto bob2 = ssh("b", "bob", "example");
  EXPECT_EQ(bob.identidadeEstavel(), bob2.identidadeEstavel());
  EXPECT_EQ(bob.referenciaCofreSsh(), bob2.referenciaCofreSsh());
  EXPECT_NE(bob.identidadeNoCatalogo(), bob2.identidadeNoCatalogo());
  EXPECT_EQ(bob2.identidadeNoCatalogo(), bob2.identidadeEstavel());
  EXPECT_EQ(bob.identidadeEstavel().size(), 64u);
  EXPECT_EQ(bob.referenciaCofreSsh(), "ssh-" + bob.identidadeEstavel());
  // Another port or path is another place; the name never counts.
  EXPECT_NE(ssh("a", "bob", "example", 2222).identidadeEstavel(), bob2.identidadeEstavel());
  EXPECT_NE(local("x", "/a").identidadeEstavel(), local("x", "/b").identidadeEstavel());
  EXPECT_EQ(local("x", "/a").identidadeEstavel(), local("y", " /a ").identidadeEstavel());
}

TEST(ProjetoTest, ReadsLenientlyAndWritesOnlyWhatIsSet) {
  struct Caso {
    json entrada;
    OndeMora onde;
    int porta;
  };
  const Caso casos[] = {
      {{{"nome", "p"}, {"porta", 2222.9}, {"onde", "ssh"}}, OndeMora::ssh, 2222},
      {{{"nome", "p"}}, OndeMora::local, 22},
      {{{"nome", "p"}, {"onde", "SSH"}, {"porta", nullptr}}, OndeMora::local, 22},
      {{{"nome", "p"}, {"onde", "rede"}, {"porta", 8080}}, OndeMora::rede, 8080},
  };
  for (const auto& c : casos) {
    const auto p = Projeto::fromJson(c.entrada);
    EXPECT_EQ(p.onde, c.onde) << c.entrada.dump();
    EXPECT_EQ(p.porta, c.porta) << c.entrada.dump();
  }
  EXPECT_THROW(Projeto::fromJson(json{{"nome", "p"}, {"porta", "22"}}), json::type_error);

  // A number that names no port is refused from our own store; from another device it leaves the default.
  struct Porta {
    json valor;
    std::optional<int> lida;
  };
  const Porta portas[] = {
      {1, 1},
      {65535, 65535},
      {65535.9, 65535},
      {0, std::nullopt},
      {0.5, std::nullopt},
      {-22, std::nullopt},
      {-0.5, std::nullopt},
      {65536, std::nullopt},
      {4294967318LL, std::nullopt}, // 2^32 + 22 would wrap to 22 as an int
      {std::numeric_limits<std::uint64_t>::max(), std::nullopt},
      {1e300, std::nullopt},
      {-1e300, std::nullopt},
  };
  for (const auto& c : portas) {
    const json entrada{{"nome", "p"}, {"onde", "ssh"}, {"porta", c.valor}};
    if (c.lida) {
      EXPECT_EQ(Projeto::fromJson(entrada).porta, *c.lida) << c.valor.dump();
      EXPECT_EQ(Projeto::fromSyncJson(entrada).porta, *c.lida) << c.valor.dump();
    } else {
      EXPECT_THROW(Projeto::fromJson(entrada), std::out_of_range) << c.valor.dump();
      EXPECT_EQ(Projeto::fromSyncJson(entrada).porta, 22) << c.valor.dump();
    }
  }
  EXPECT_EQ(Projeto::fromSyncJson(json{{"nome", "p"}, {"porta", "2222"}}).porta, 22);

  auto p = local("p", "/a");
  p.apelido = "   ";
  p.pastaEstado = EstadoDaPasta{100, std::nullopt};
  const auto j = p.toJson();
  EXPECT_FALSE(j.contains("apelido"));
  EXPECT_FALSE(j.contains("chave"));
  EXPECT_EQ(j["pasta_estado"], json({{"verificada_em", 100}}));
  EXPECT_EQ(p.nomeVisivel(), "p");
  auto remoto = ssh("r", "u", "h");
  remoto.pastaEstado = EstadoDaPasta{100, std::nullopt};
  EXPECT_FALSE(remoto.toJson().contains("pasta_estado")); // only local folders carry it
}

TEST(EstadoDaPastaTest, ReadsOnlyConsistentStatesAndArchivesAfterSevenDaysMissing) {
  EXPECT_FALSE(EstadoDaPasta::fromJson(json{{"verificada_em", 100}, {"ausente_desde", 101}}));
  EXPECT_FALSE(EstadoDaPasta::fromJson(json{{"verificada_em", 0}}));
  EXPECT_FALSE(EstadoDaPasta::fromJson(json{{"verificada_em", 100.0}}));
  EXPECT_FALSE(EstadoDaPasta::fromJson(json::array()));
  auto e = EstadoDaPasta::fromJson(json{{"verificada_em", 100}, {"ausente_desde", 100}});
  ASSERT_TRUE(e);
  EXPECT_EQ(e->ausenteDesde, 100);

  const EstadoDaPasta ausente{1000, 10};
  EXPECT_FALSE(ausente.arquivarSemConversas(true, 10 + EstadoDaPasta::kSeteDias));
  EXPECT_TRUE(ausente.arquivarSemConversas(false, 10 + EstadoDaPasta::kSeteDias));
  EXPECT_FALSE(ausente.arquivarSemConversas(false, 9 + EstadoDaPasta::kSeteDias));
  EXPECT_FALSE((EstadoDaPasta{1000, std::nullopt}).arquivarSemConversas(false, 1LL << 50));
}

// A test's store is gone when the next test reads the registry: whether the
// test took it back or left it behind, the registry refuses instead of
// reading the freed store.
TEST(ProjetosSemStore, ARegistryWhoseStoreWasFreedRefusesToReadIt) {
  struct Caso {
    const char* nome;
    std::function<void(Store&)> entregar;
  };
  const Caso casos[] = {
      {"left holding it", [](Store& s) { Projetos::instance().usar(s); }},
      {"handed for a scope", [](Store& s) { teste::StoreNosServicos uso(s, Projetos::instance()); }},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    c.entregar(*teste::storeSemArquivo());
    EXPECT_THROW(base::rodar(Projetos::instance().carregar()), zerezi::ServicoSemStore);
  }
}

class ProjetosTest : public teste::EstadoTeste {
protected:
  void SetUp() override {
    teste::EstadoTeste::SetUp();
    Projetos::instance().usar(*store);
  }
  Projetos& reg() { return Projetos::instance(); }
};

TEST_F(ProjetosTest, LookupsByNameConnectionAndReference) {
  base::rodar(reg().registrarSemAbrir(ssh("dev", "bob", "example.org")));
  base::rodar(reg().registrarSemAbrir(ssh("dev", "ana", "example.org")));
  base::rodar(reg().registrarSemAbrir(local("app", "/a")));
  base::rodar(reg().registrarSemAbrir(local("app (2)", "/b")));

  EXPECT_EQ(reg().comNome(" dev ").size(), 2u);
  EXPECT_EQ(reg().nomeDisponivel("app"), "app (3)");
  EXPECT_EQ(reg().nomeDisponivel("novo"), "novo");
  ASSERT_TRUE(reg().porNome("app"));
  EXPECT_EQ(reg().porNome("app")->caminho, "/a");

  auto achado = reg().porConexaoSsh("EXAMPLE.org ", "", 22, "ana");
  ASSERT_TRUE(achado);
  EXPECT_EQ(achado->usuario, "ana");
  EXPECT_FALSE(reg().porConexaoSsh("example.org", "", 22, "Ana")); // the user is exact
  EXPECT_FALSE(reg().porConexaoSsh("example.org", "", 2222, "ana"));

  EXPECT_FALSE(reg().referenciaSshAmbigua(ssh("dev", "bob", "example.org")));
  base::rodar(reg().registrarSemAbrir(ssh("dev-maiusculo", "Bob", "example.org")));
  EXPECT_TRUE(reg().referenciaSshAmbigua(ssh("dev", "bob", "example.org")));
}

TEST_F(ProjetosTest, ANewProjectNeverTakesTheRecordOfAnotherOfTheSameName) {
  base::rodar(reg().registrarSemAbrir(local("fotos", "/home/eu/fotos")));
  Projeto rede;
  rede.nome = "fotos";
  rede.caminho = "/home/ana/fotos";
  rede.onde = OndeMora::rede;
  rede.host = "192.168.0.7";
  rede.porta = 40123;
  rede.dono = "note-da-ana";
  EXPECT_EQ(reg().nomeParaNovo(rede), "fotos (2)");
  rede.nome = reg().nomeParaNovo(rede);
  base::rodar(reg().registrarSemAbrir(rede));
  ASSERT_TRUE(reg().porNome("fotos"));
  EXPECT_EQ(reg().porNome("fotos")->onde, OndeMora::local) << "the local record is kept";

  // The same folder paired again keeps its name; the local one keeps its own.
  Projeto deNovo = rede;
  deNovo.nome = "fotos";
  deNovo.ficha = "outra-chave";
  EXPECT_EQ(reg().nomeParaNovo(deNovo), "fotos (2)");
  EXPECT_EQ(reg().nomeParaNovo(local("fotos", "/home/eu/fotos")), "fotos");
  EXPECT_EQ(reg().nomeParaNovo(local("fotos", "/outra/fotos")), "fotos (3)");
}

TEST_F(ProjetosTest, RegistrationComesAfterADeletionAndRecentListIsCapped) {
  const std::int64_t futuro = 4'000'000'000;
  base::rodar(store->setProjetosApagados({{"p0", futuro}}));
  for (int i = 0; i < 13; ++i) base::rodar(reg().registrarSemAbrir(local("p" + std::to_string(i), "/p" + std::to_string(i))));
  EXPECT_EQ(store->projetosEm().at("p0"), futuro + 1);
  EXPECT_LT(store->projetosEm().at("p1"), futuro);
  ASSERT_EQ(reg().recentes.size(), 12u);
  EXPECT_EQ(reg().recentes.front().nome, "p12");
  EXPECT_TRUE(reg().porNome("p0")); // dropped from the recent list, still known
  EXPECT_FALSE(reg().atual);
}

TEST_F(ProjetosTest, SavedRegistryLoadsBackAndDamagedRecentListLoadsNothingRecent) {
  base::rodar(reg().registrarSemAbrir(ssh("dev", "bob", "h")));
  base::rodar(reg().abrir(local("app", "/a")));
  ASSERT_TRUE(reg().atual);

  reg().usar(*store);
  base::rodar(reg().carregar());
  ASSERT_EQ(reg().recentes.size(), 2u);
  EXPECT_EQ(reg().recentes[0].nome, "app");
  EXPECT_EQ(reg().recentes[1].onde, OndeMora::ssh);
  ASSERT_TRUE(reg().atual);
  EXPECT_EQ(reg().atual->nome, "app");

  // A recent entry that is not an object: nothing recent, no current project.
  base::rodar(store->setProjetos(R"({"atual":{"nome":"x"},"recentes":[1],"conhecidos":[{"nome":"k"}]})"));
  reg().usar(*store);
  base::rodar(reg().carregar());
  EXPECT_TRUE(reg().recentes.empty());
  EXPECT_FALSE(reg().atual);

  // A damaged known entry keeps the known ones read before it.
  base::rodar(store->setProjetos(
      R"({"atual":{"nome":"x"},"recentes":[{"nome":"r"}],"conhecidos":[{"nome":"k"},7,{"nome":"z","porta":"x"}]})"));
  reg().usar(*store);
  base::rodar(reg().carregar());
  EXPECT_TRUE(reg().recentes.empty());
  EXPECT_FALSE(reg().atual);
  EXPECT_TRUE(reg().porNome("k"));
  EXPECT_FALSE(reg().porNome("z"));
}

TEST_F(ProjetosTest, OpenStampsOwnerCallsHooksAndGoToSwitchesOnlyWhenNeeded) {
  std::vector<std::string> abertos;
  int espaco = 0;
  reg().aoAbrirProjeto = [&](std::string n) { abertos.push_back(n); };
  reg().aoMudarEspaco = [&] { ++espaco; };
  auto p = local("app", "/a");
  p.dono.clear();
  base::rodar(reg().abrir(p));
  EXPECT_EQ(reg().atual->dono, Projetos::esteAparelho());
  EXPECT_EQ(abertos, std::vector<std::string>{"app"});
  EXPECT_EQ(espaco, 1);

  base::rodar(reg().irPara(""));
  EXPECT_FALSE(reg().atual);
  base::rodar(reg().irPara("app"));
  ASSERT_TRUE(reg().atual);
  base::rodar(reg().esquecer(*reg().atual));
  EXPECT_FALSE(reg().atual);
  EXPECT_FALSE(reg().porNome("app"));
  EXPECT_EQ(espaco, 2);
  reg().aoAbrirProjeto = nullptr;
  reg().aoMudarEspaco = nullptr;
}

TEST_F(ProjetosTest, DiaryKeepsOnlyTheCurrentAccountsEventsAndStoresThem) {
  auto& d = DiarioDeConexoes::instance();
  std::string conta = "c1";
  d.configurar([&] { return conta; },
               [this](const std::string& c) { return store->lerDiarioConexoes(c); },
               [this](std::string c, std::string t) { return store->gravarDiarioConexoes(c, t); });
  const auto destino = destinoSsh("Bob", "Example.ORG", 22);
  EXPECT_EQ(destino, "ssh:Bob@example.org:22");
  int sinais = 0;
  const auto ouvinte = d.mudancas().adicionarOuvinte([&] { ++sinais; });
  for (int i = 0; i < 205; ++i) d.anotar({destino, EventoDeConexao::conectou, i, {}, {}, {}}, "c1");
  d.anotar({destino, EventoDeConexao::erro, 1000, FalhaDeConexao::rede, {}, {}}, "outra");
  EXPECT_EQ(sinais, 205);
  auto r = d.registros(destino, 500);
  ASSERT_EQ(r.size(), 200u);
  EXPECT_EQ(r.front().em, 204);

  conta = "c2";
  EXPECT_TRUE(d.registros(destino).empty());
  conta = "c1";
  // Writes land one after another; 205 of them outlast the usual wait in the sanitizer build.
  ASSERT_TRUE(teste::esperarAte([&] {
    auto texto = store->lerDiarioConexoes("c1");
    return texto && json::parse(*texto).size() == 200 && json::parse(*texto)[0]["em"] == 204;
  }, std::chrono::seconds(30)));
  d.configurar([&] { return conta; }, [this](const std::string& c) { return store->lerDiarioConexoes(c); }, nullptr);
  EXPECT_EQ(d.registros(destino, 3).size(), 3u);
  EXPECT_FALSE(d.falhouAoGuardar());
  d.mudancas().removerOuvinte(ouvinte);
  d.configurar(nullptr, nullptr, nullptr);
}

TEST_F(ProjetosTest, IdentityLookupsAnswerOnlyWhenOneProjectFits) {
  auto a = local("app", "/a");
  auto b = local("app", "/b");
  base::rodar(reg().registrarSemAbrir(a));
  base::rodar(reg().registrarSemAbrir(local("outro", "/c")));
  ASSERT_TRUE(reg().porIdentidade("project:" + a.identidadeEstavel()));
  EXPECT_EQ(reg().porIdentidade(" project:" + a.identidadeEstavel())->caminho, "/a");
  EXPECT_EQ(reg().porIdentidade(a.identidadeEstavel())->caminho, "/a");
  EXPECT_EQ(reg().porIdentidade("app")->caminho, "/a");
  EXPECT_EQ(reg().porNomeUnico("app")->caminho, "/a");
  EXPECT_FALSE(reg().porIdentidade("project:"));
  base::rodar(reg().substituirRecentes({a, b}));
  EXPECT_FALSE(reg().porIdentidade("app")); // two places share the name
  EXPECT_FALSE(reg().porNomeUnico("app"));
  EXPECT_EQ(reg().porIdentidade(b.identidadeEstavel())->caminho, "/b");
}

TEST_F(ProjetosTest, RenamingAConnectionReachesEveryLetterCaseAndRefusesLongNicknames) {
  base::rodar(reg().registrarSemAbrir(ssh("dev", "bob", "h")));
  base::rodar(reg().registrarSemAbrir(ssh("dev2", "Bob", "h")));
  EXPECT_THROW(base::rodar(reg().renomearConexao(ssh("dev", "bob", "h"), std::string(61, 'x'))), std::invalid_argument);
  EXPECT_TRUE(reg().recentes[0].apelido.empty());
  base::rodar(reg().renomearConexao(ssh("dev", "bob", "h"), " " + std::string(60, 'x') + " "));
  for (const auto& p : reg().recentes) EXPECT_EQ(p.apelido, std::string(60, 'x')) << p.nome;
  EXPECT_EQ(reg().recentes[0].rotulo(), std::string(60, 'x') + " — Bob@h");
  EXPECT_THROW(base::rodar(reg().renomearConexao(ssh("x", "ana", "h"), "n")), std::invalid_argument);
  // What was saved carries the nickname.
  reg().usar(*store);
  base::rodar(reg().carregar());
  EXPECT_EQ(reg().recentes[1].apelido, std::string(60, 'x'));
}

TEST_F(ProjetosTest, LanTokensGoToTheSecretStoreAndComeBackOnLoad) {
  Projeto pasta;
  pasta.nome = "compartilhada";
  pasta.onde = OndeMora::rede;
  pasta.caminho = "/docs";
  pasta.dono = "outro-pc";
  pasta.ficha = "token-secreto";
  base::rodar(reg().abrir(pasta));
  const auto guardado = store->projetos();
  ASSERT_TRUE(guardado);
  EXPECT_EQ(guardado->find("token-secreto"), std::string::npos);
  EXPECT_EQ(base::rodar(store->lerSegredo("ficha_rede_" + pasta.identidadeEstavel())), "token-secreto");
  EXPECT_EQ(pasta.hostRotulo(), "outro-pc");
  EXPECT_FALSE(pasta.toSyncJson().contains("ficha"));

  reg().usar(*store);
  base::rodar(reg().carregar());
  ASSERT_TRUE(reg().atual);
  EXPECT_EQ(reg().atual->ficha, "token-secreto");
  EXPECT_EQ(reg().recentes.at(0).ficha, "token-secreto");
}

TEST_F(ProjetosTest, AMovedFolderIsFoundAgainAndOldOwnerlessRecordsAreStampedWhenPresent) {
  gchar* r = g_dir_make_tmp("localizar-XXXXXX", nullptr);
  const std::string novo = r;
  g_free(r);
  auto p = local("app", "/antigo");
  p.dono = Projetos::esteAparelho();
  base::rodar(reg().abrir(p));
  base::rodar(reg().localizarPasta(p, novo + "/nao-existe", [] { return true; }));
  EXPECT_EQ(reg().atual->caminho, "/antigo");
  base::rodar(reg().localizarPasta(p, novo, [] { return false; }));
  EXPECT_EQ(reg().atual->caminho, "/antigo");
  base::rodar(reg().localizarPasta(p, novo, [] { return true; }));
  EXPECT_EQ(reg().atual->caminho, novo);
  EXPECT_EQ(reg().recentes.at(0).caminho, novo);
  ASSERT_TRUE(reg().atual->pastaEstado);
  EXPECT_FALSE(reg().atual->pastaEstado->ausenteDesde);
  g_rmdir(novo.c_str());

  auto legado = local("velho", "/x");
  legado.dono.clear();
  EXPECT_TRUE(reg().normalizarDonoLocalLegado(legado).dono.empty()); // never tested here
  legado.pastaEstado = EstadoDaPasta{100, std::nullopt};
  EXPECT_EQ(reg().normalizarDonoLocalLegado(legado).dono, Projetos::esteAparelho());
  legado.pastaEstado = EstadoDaPasta{100, 50};
  EXPECT_TRUE(reg().normalizarDonoLocalLegado(legado).dono.empty());
}

} // namespace
} // namespace zerezi
