// Agent profiles over a real settings store and the project registry: what
// they read, where they apply, what saving refuses, and the copy a worker
// keeps.
#include <gtest/gtest.h>
#include <glib.h>

#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "core/governanca/equipes/perfis_agente.hpp"
#include "core/projetos/projetos.hpp"
#include "core/tarefas/tarefas.hpp"
#include "data/preferencias/store.hpp"
#include "tests/comum/store_nos_servicos.hpp"

namespace zerezi {
namespace {

using nlohmann::ordered_json;

Projeto perfProjeto(std::string nome, OndeMora onde, std::string caminho, std::string host = {},
                    std::string usuario = {}) {
  Projeto p;
  p.nome = std::move(nome);
  p.onde = onde;
  p.caminho = std::move(caminho);
  p.host = std::move(host);
  p.usuario = std::move(usuario);
  return p;
}

PerfilAgente perfil(std::string id, std::string nome, std::string conta = "ana") {
  PerfilAgente p;
  p.id = std::move(id);
  p.nome = std::move(nome);
  p.conta = std::move(conta);
  return p;
}

class Perfis : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    if (Store::instance().pronto()) return;
    char* pasta = g_dir_make_tmp("perfis-XXXXXX", nullptr);
    base::rodar(Store::instance().init(std::string(pasta) + "/configuracoes.json"));
    g_free(pasta);
  }
  void SetUp() override {
    base::rodar(Store::instance().setPerfisAgente(""));
    base::rodar(r().carregar(Store::instance()));
    auto& projetos = Projetos::instance();
    projetos.atual.reset();
    projetos.recentes = {perfProjeto("loja", OndeMora::local, "/srv/loja")};
    projetos.conhecidos = {{"site", perfProjeto("site", OndeMora::ssh, "/var/www", "a.example", "deploy")},
                           {"site", perfProjeto("site", OndeMora::ssh, "/var/www", "b.example", "deploy")}};
  }
  void TearDown() override {
    Projetos::instance().recentes.clear();
    Projetos::instance().conhecidos.clear();
    base::rodar(Store::instance().setPerfisAgente(""));
    base::rodar(r().carregar(Store::instance()));
  }
  static PerfisAgente& r() { return PerfisAgente::instance(); }
  // The suite's store is the tasks' for each test, the workers' delegation reads it.
  ::teste::StoreNosServicos<Tarefas> uso_{Store::instance(), Tarefas::instance()};
  static std::string salvar(PerfilAgente p) {
    try {
      base::rodar(r().salvar(std::move(p)));
    } catch (const std::invalid_argument& e) {
      return e.what();
    }
    return "ok";
  }
  static std::vector<std::string> ids(const std::vector<PerfilAgente>& ps) {
    std::vector<std::string> v;
    for (const auto& p : ps) v.push_back(p.id);
    return v;
  }
};

TEST_F(Perfis, AProfileReadsLenientlyAndWritesItsKeysInOrder) {
  const ordered_json lido = ordered_json::parse(R"({"id":"r","nome":"Revisor","cor":12.9,"modo_modelo":"talvez",
      "escopo":"projeto","projeto":"loja","injetar_agents_md":"false",
      "ferramentas_permitidas":["ler_arquivo","ler_arquivo",3],
      "destino_descoberto":{"origem":"pasta","mcp_slug":7,"outra":"x"},"criado_em":5})");
  const PerfilAgente p = PerfilAgente::fromJson(lido);
  EXPECT_EQ(p.cor, 12);
  EXPECT_EQ(p.modoModelo, ModeloPerfilAgente::herdar);
  EXPECT_EQ(p.escopo, EscopoPerfilAgente::projeto);
  EXPECT_TRUE(p.injetarAgentsMd) << "only the boolean false turns it off";
  EXPECT_EQ(p.ferramentasPermitidas, (std::vector<std::string>{"ler_arquivo", "3"}));
  EXPECT_EQ(p.destinoDescoberto, (std::map<std::string, std::string>{{"origem", "pasta"}}));
  EXPECT_EQ(p.criadoEm, 5);
  EXPECT_GT(p.atualizadoEm, 5) << "a missing time is now";
  std::vector<std::string> chaves;
  const ordered_json escrito = p.toJson();
  for (const auto& [k, v] : escrito.items()) chaves.push_back(k);
  EXPECT_EQ(chaves, (std::vector<std::string>{"id", "nome", "cor", "descricao", "modo_modelo", "provedor_id", "modelo",
                                              "escopo", "projeto", "ferramentas_permitidas", "system_prompt",
                                              "injetar_agents_md", "conta", "destino_descoberto", "criado_em",
                                              "atualizado_em"}));
  EXPECT_EQ(PerfilAgente::fromJson(p.toJson()).toJson(), p.toJson());
  EXPECT_EQ(PerfilAgente::fromJson(ordered_json::object()).cor, 4284181759);

  struct Caso {
    const char* json;
    bool permiteLer;
  };
  const Caso casos[] = {{R"({})", true},
                        {R"({"ferramentas_permitidas":null})", false},
                        {R"({"ferramentas_permitidas":[]})", false},
                        {R"({"ferramentas_permitidas":["ler_arquivo"]})", true},
                        {R"({"ferramentas_permitidas":["Ler_arquivo"]})", false}};
  for (const auto& c : casos) {
    const auto s = PerfilAgente::fromJson(ordered_json::parse(c.json)).snapshot();
    EXPECT_EQ(s.permiteFerramenta("ler_arquivo"), c.permiteLer) << c.json;
    EXPECT_EQ(PerfilAgenteSnapshot::fromJson(s.toJson()).permiteFerramenta("ler_arquivo"), c.permiteLer) << c.json;
    EXPECT_EQ(s.toJson().contains("ferramentas_permitidas"), s.ferramentasPermitidas.has_value());
  }
  EXPECT_THROW(PerfilAgente::fromJson(ordered_json::parse(R"({"ferramentas_permitidas":"todas"})")),
               std::invalid_argument);
}

TEST_F(Perfis, AProjectIdentityNamesWhereItLivesNotHowItWasWritten) {
  const auto id = [](const Projeto& p) { return identidadeEstavelPerfilProjeto(p); };
  const Projeto ssh = perfProjeto("x", OndeMora::ssh, "/var/www", "Host.Example", "Deploy");
  EXPECT_EQ(id(ssh), id(perfProjeto("y", OndeMora::ssh, "/var/www", "host.example", "deploy")));
  EXPECT_NE(id(ssh), id(perfProjeto("x", OndeMora::ssh, "/var/WWW", "host.example", "deploy")));
  EXPECT_EQ(id(perfProjeto("x", OndeMora::rede, "C:\\Obras\\Site")), id(perfProjeto("x", OndeMora::rede, "c:/obras/site")));
  EXPECT_EQ(id(perfProjeto("x", OndeMora::local, "/srv/loja/")), id(perfProjeto("x", OndeMora::local, "/srv/./a/../loja")));
  EXPECT_NE(id(perfProjeto("x", OndeMora::local, "/srv/loja")), id(perfProjeto("x", OndeMora::rede, "/srv/loja")));
  EXPECT_EQ(id(ssh).size(), 64u);
  EXPECT_EQ(id(ssh).find_first_not_of("0123456789abcdef"), std::string::npos);
}

TEST_F(Perfis, SavingRefusesWhatCannotApplyAndStoresTheWholeList) {
  PerfilAgente semNome = perfil("a", "  ");
  PerfilAgente semProjeto = perfil("a", "A");
  semProjeto.escopo = EscopoPerfilAgente::projeto;
  PerfilAgente ambiguo = semProjeto;
  ambiguo.projeto = "site";
  PerfilAgente fixo = perfil("a", "A");
  fixo.modoModelo = ModeloPerfilAgente::fixo;
  fixo.provedorId = "p1";
  const std::pair<PerfilAgente, std::string> recusas[] = {{semNome, "nome vazio"},
                                                          {semProjeto, "projeto vazio"},
                                                          {ambiguo, "projeto ambíguo"},
                                                          {fixo, "modelo fixo incompleto"}};
  for (const auto& [p, erro] : recusas) EXPECT_EQ(salvar(p), erro);
  EXPECT_TRUE(r().todos().empty());

  int avisos = 0;
  const auto ouvinte = r().adicionarOuvinte([&] { ++avisos; });
  ASSERT_EQ(salvar(perfil("rev", "Revisor")), "ok");
  PerfilAgente daLoja = perfil("rev-loja", " revisor ");
  daLoja.escopo = EscopoPerfilAgente::projeto;
  daLoja.projeto = "loja";
  EXPECT_EQ(salvar(daLoja), "ok") << "another scope";
  EXPECT_EQ(r().todos()[1].projetoId, identidadeEstavelPerfilProjeto(Projetos::instance().recentes[0]));
  EXPECT_EQ(salvar(perfil("rev-bia", "Revisor", "bia")), "ok") << "another account";
  EXPECT_EQ(salvar(perfil("outro", "REVISOR", " ANA ")), "nome duplicado");
  PerfilAgente mudado = perfil("rev", "Revisor");
  mudado.descricao = "olha os testes";
  EXPECT_EQ(salvar(mudado), "ok") << "its own id never collides";
  EXPECT_EQ(ids(r().todos()), (std::vector<std::string>{"rev", "rev-loja", "rev-bia"}));
  EXPECT_EQ(avisos, 4);
  const auto guardado = ordered_json::parse(*Store::instance().perfisAgente());
  ASSERT_EQ(guardado.size(), 3u);
  EXPECT_EQ(guardado[0]["descricao"], "olha os testes");

  EXPECT_TRUE(base::rodar(r().remover("rev-bia")));
  EXPECT_FALSE(base::rodar(r().remover("rev-bia")));
  EXPECT_EQ(ordered_json::parse(*Store::instance().perfisAgente()).size(), 2u);
  EXPECT_EQ(avisos, 5);
  r().removerOuvinte(ouvinte);
}

TEST_F(Perfis, AConversationSeesTheProfilesOfItsAccountAndProjectAndNamesThemToTheModel) {
  PerfilAgente loja = perfil("loja-qa", "QA da loja");
  loja.escopo = EscopoPerfilAgente::projeto;
  loja.projeto = "loja";
  loja.descricao = "  roda a suíte  ";
  PerfilAgente site = perfil("site-qa", "QA do site");
  site.escopo = EscopoPerfilAgente::projeto;
  site.projeto = "site";
  site.projetoId = identidadeEstavelPerfilProjeto(Projetos::instance().conhecidos[0].second);
  PerfilAgente nomeIgualId = perfil("x1", "revisor");
  PerfilAgente idIgualNome = perfil("Revisor", "Outro");
  for (const auto& p : {loja, site, nomeIgualId, idIgualNome, perfil("bia", "Da Bia", "bia")})
    ASSERT_EQ(salvar(p), "ok") << p.id;

  EXPECT_EQ(ids(r().paraContexto(" ANA ", " loja ")), (std::vector<std::string>{"loja-qa", "x1", "Revisor"}));
  EXPECT_EQ(ids(r().paraContexto("ana", "site")), (std::vector<std::string>{"x1", "Revisor"}))
      << "a name shared by two projects has no identity";
  EXPECT_EQ(ids(r().paraContexto("bia", "")), std::vector<std::string>{"bia"});
  EXPECT_EQ(r().resolver(" REVISOR ", "ana", "loja")->id, "x1") << "the earlier profile wins, by name or id";
  EXPECT_EQ(r().resolver("outro", "ana", "loja")->id, "Revisor");
  EXPECT_FALSE(r().resolver("loja-qa", "ana", "site"));
  EXPECT_FALSE(r().resolver("  ", "ana", "loja"));

  EXPECT_EQ(r().instrucaoPara("ana", "loja"),
            "Perfis de trabalhadores disponíveis para esta conversa:\n"
            "- QA da loja (perfil: loja-qa): roda a suíte\n"
            "- revisor (perfil: x1)\n"
            "- Outro (perfil: Revisor)\n"
            "Quando a pessoa pedir um deles, envie o nome ou id no campo `perfil` de `delegar_em_segundo_plano`. Sem "
            "pedido explícito, delegue sem perfil.");
  EXPECT_EQ(r().instrucaoPara("carla", "loja"), "");
}

TEST_F(Perfis, LoadingKeepsNamedProfilesAndGivesOldProjectProfilesTheirIdentity) {
  const std::string salvo = R"([{"id":"a","nome":"A","escopo":"projeto","projeto":"loja","conta":"ana"},
      {"id":"b","nome":"B","escopo":"projeto","projeto":"site","conta":"ana"},
      {"id":"","nome":"sem id"},{"id":"c","nome":""},"lixo"])";
  base::rodar(Store::instance().setPerfisAgente(salvo));
  base::rodar(r().carregar(Store::instance()));
  ASSERT_EQ(ids(r().todos()), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(r().todos()[0].projetoId, identidadeEstavelPerfilProjeto(Projetos::instance().recentes[0]));
  EXPECT_EQ(r().todos()[1].projetoId, "") << "an ambiguous name stays as it was";
  ASSERT_TRUE(base::rodar([&salvo]() -> base::Tarefa<bool> {
    for (int i = 0; i < 200; ++i) {
      if (Store::instance().perfisAgente() != salvo) co_return true;
      co_await base::esperar(std::chrono::milliseconds(5));
    }
    co_return false;
  }())) << "the migrated list is written back";
  EXPECT_EQ(ordered_json::parse(*Store::instance().perfisAgente())[0]["projeto_id"], r().todos()[0].projetoId);

  for (const std::string ruim : {R"({"id":"a"})", "[{", R"([{"id":"a","nome":"A","ferramentas_permitidas":1}])"}) {
    base::rodar(Store::instance().setPerfisAgente(ruim));
    base::rodar(r().carregar(Store::instance()));
    EXPECT_TRUE(r().todos().empty()) << ruim;
    EXPECT_EQ(*Store::instance().perfisAgente(), ruim) << "an unreadable list is left as it is";
  }
}

TEST_F(Perfis, AWorkerDelegatedWithAProfileKeepsItsFrozenCopy) {
  auto& t = Tarefas::instance();
  t.executarTrabalhador = [](Tarefa) -> base::Tarefa<void> { co_return; };
  t.fotografarDelegacao = [](std::string id) -> base::Tarefa<nlohmann::json> {
    co_return nlohmann::json{{"id", id}, {"conta", "Ana"}, {"projeto", "loja "}};
  };
  PerfilAgente qa = perfil("qa", "QA");
  qa.ferramentasPermitidas = std::vector<std::string>{"ler_arquivo", "rodar_comando"};
  qa.modoModelo = ModeloPerfilAgente::fixo;
  qa.provedorId = "p2";
  qa.modelo = "m2";
  ASSERT_EQ(salvar(qa), "ok");

  const Tarefa w = base::rodar(t.iniciarTrabalhador("c1", "teste", "qa", "", 0, {}, " qa "));
  ASSERT_TRUE(w.perfilAgente);
  EXPECT_EQ(w.perfilAgente->modelo, "m2");
  EXPECT_TRUE(w.permiteFerramenta("rodar_comando"));
  EXPECT_FALSE(w.permiteFerramenta("escrever_arquivo"));
  base::rodar(r().remover("qa"));
  EXPECT_FALSE(t.porId(w.id)->permiteFerramenta("escrever_arquivo")) << "removing the profile changes nothing";

  try {
    base::rodar(t.iniciarTrabalhador("c1", "teste", "qa", "", 0, {}, "qa"));
    ADD_FAILURE();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "O perfil de agente \"qa\" não existe ou não se aplica ao projeto desta conversa.");
  }
  const Tarefa motor = base::rodar(t.iniciarTrabalhador("c1", "teste", "x", "", 0, {}, "qa", "p3", "m3"));
  ASSERT_TRUE(motor.perfilAgente) << "an explicit engine needs no profile";
  EXPECT_EQ(motor.perfilAgente->modoModelo, ModeloPerfilAgente::fixo);
  EXPECT_EQ(motor.perfilAgente->provedorId, "p3");
  EXPECT_TRUE(motor.permiteFerramenta("escrever_arquivo"));
  t.lista.clear();
  t.executarTrabalhador = nullptr;
  t.fotografarDelegacao = nullptr;
}

} // namespace
} // namespace zerezi
