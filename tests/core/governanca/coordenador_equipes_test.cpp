// The team coordinator over a real catalogue file in a folder of the test,
// with a front starter that hands out tasks and fails when told.
#include <gtest/gtest.h>
#include <glib.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "core/governanca/equipes/coordenador_equipes.hpp"

namespace zerezi {
namespace {

using nlohmann::ordered_json;

FrenteAgente coordFrente(std::string id, std::vector<std::string> deps = {}) {
  FrenteAgente f;
  f.id = id;
  f.titulo = "Frente " + id;
  f.ownership = {"src/" + id};
  f.dependencias = std::move(deps);
  return f;
}

class Coordenador : public ::testing::Test {
protected:
  void SetUp() override {
    char* d = g_dir_make_tmp("equipes-XXXXXX", nullptr);
    pasta = d;
    g_free(d);
    g_setenv("XDG_DATA_HOME", pasta.c_str(), TRUE);
    c().planos.clear();
    c().iniciarTrabalhador = [this](const PlanoEquipeAgentes&, const FrenteAgente& f,
                                    std::string instrucao) -> base::Tarefa<Tarefa> {
      if (falhar.count(f.id)) throw std::runtime_error("Esta conversa já tem 4 trabalhadores rodando.");
      Tarefa t;
      t.id = "t-" + f.id + "-" + std::to_string(++contador);
      t.agente = true;
      instrucoes[f.id] = std::move(instrucao);
      co_return t;
    };
  }
  void TearDown() override {
    base::rodar(c().aguardarPendencias());
    c().planos.clear();
    c().iniciarTrabalhador = nullptr;
    g_unsetenv("XDG_DATA_HOME");
    std::filesystem::remove_all(pasta);
  }
  static CoordenadorEquipes& c() { return CoordenadorEquipes::instance(); }
  static std::string erro(base::Tarefa<void> t) {
    try {
      base::rodar(std::move(t));
    } catch (const std::exception& e) {
      return e.what();
    }
    return "ok";
  }
  static ordered_json catalogo() {
    std::ifstream in(CoordenadorEquipes::arquivoDoCatalogo());
    std::stringstream s;
    s << in.rdbuf();
    return ordered_json::parse(s.str());
  }
  static void gravarCatalogo(const std::string& texto) {
    std::filesystem::create_directories(std::filesystem::path(CoordenadorEquipes::arquivoDoCatalogo()).parent_path());
    std::ofstream(CoordenadorEquipes::arquivoDoCatalogo()) << texto;
  }
  int copiasInvalidas() const {
    int n = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(pasta))
      if (e.path().string().find("equipes.json.corrupt-") != std::string::npos) ++n;
    return n;
  }
  static Tarefa fim(const std::string& id, EstadoTarefa estado, std::string saida = {}) {
    Tarefa t;
    t.id = id;
    t.estado = estado;
    t.saida = std::move(saida);
    return t;
  }
  const FrenteAgente& frente(const std::string& equipe, const std::string& id) {
    for (const auto& p : c().planos)
      if (p.id == equipe) return *p.porId(id);
    throw std::logic_error("sem equipe");
  }

  std::string pasta;
  std::set<std::string> falhar;
  std::map<std::string, std::string> instrucoes;
  int contador = 0;
};

TEST_F(Coordenador, TeamsAreRegisteredOncePerActiveConversationAndStoredWhole) {
  PlanoEquipeAgentes e1("c1", {coordFrente("a"), coordFrente("b", {"a"})}, "e1");
  e1.permissoesHerdadas = {{"arquivos", "perguntar"}};
  EXPECT_EQ(erro(c().adicionar(PlanoEquipeAgentes("c1", {coordFrente("a")}, "e0"))),
            "A equipe precisa ter de 2 a 4 frentes.");
  ASSERT_EQ(erro(c().adicionar(e1)), "ok");
  EXPECT_EQ(erro(c().adicionar(e1)), "Equipe já existe: e1.");
  const auto j = catalogo();
  EXPECT_EQ(j["schema"], "zerezi.agent-teams.v1");
  ASSERT_EQ(j["teams"].size(), 1u);
  EXPECT_EQ(j["teams"][0]["schema"], "zerezi.agent-team.v1");
  EXPECT_EQ(j["teams"][0]["permissoes_herdadas"]["arquivos"], "perguntar");

  const PlanoEquipeAgentes e2("c1", {coordFrente("x"), coordFrente("y")}, "e2");
  EXPECT_EQ(erro(c().adicionar(e2)), "ok") << "no front of e1 runs or is paused yet";
  const auto iniciadas = base::rodar(c().iniciarProntas("e2"));
  EXPECT_EQ(iniciadas.size(), 2u);
  EXPECT_EQ(erro(c().adicionar(PlanoEquipeAgentes("c1", {coordFrente("p"), coordFrente("q")}, "e3"))),
            "Esta conversa já possui uma equipe ativa.");
  EXPECT_EQ(erro(c().adicionar(PlanoEquipeAgentes("c2", {coordFrente("p"), coordFrente("q")}, "e3"))), "ok");
  EXPECT_EQ(c().porConversa("c1")->id, "e2");
  EXPECT_EQ(catalogo()["teams"].size(), 3u);
  EXPECT_EQ(catalogo()["teams"][1]["frentes"][1]["tarefa_id"], iniciadas[1].id);
}

TEST_F(Coordenador, EachTaskEndMovesItsFrontAndAConclusionStartsWhatWaitedForIt) {
  ASSERT_EQ(erro(c().adicionar(PlanoEquipeAgentes(
                "c1", {coordFrente("a"), coordFrente("b", {"a"}), coordFrente("c"), coordFrente("d")}, "e1"))),
            "ok");
  const auto iniciadas = base::rodar(c().iniciarProntas("e1"));
  ASSERT_EQ(iniciadas.size(), 3u) << "b waits for a";
  EXPECT_TRUE(base::rodar(c().iniciarProntas("e1")).empty()) << "no front is ready any more";
  const std::string longa(5000, 'f');
  struct Caso {
    std::string frente;
    Tarefa tarefa;
    EstadoFrenteAgente estado;
    std::string resumo;
  };
  const std::vector<Caso> casos = {
      {"c", fim(frente("e1", "c").tarefaId, EstadoTarefa::falhou, longa), EstadoFrenteAgente::falhou, longa},
      {"d", fim(frente("e1", "d").tarefaId, EstadoTarefa::pausada), EstadoFrenteAgente::pausada, ""},
      {"d", fim(frente("e1", "d").tarefaId, EstadoTarefa::parada), EstadoFrenteAgente::cancelada, ""},
      {"d", fim(frente("e1", "d").tarefaId, EstadoTarefa::terminou, "tarde"), EstadoFrenteAgente::cancelada, ""},
      {"a", fim(frente("e1", "a").tarefaId, EstadoTarefa::terminou), EstadoFrenteAgente::concluida,
       "Frente concluída."},
  };
  for (const auto& caso : casos) {
    c().sincronizarTarefa(caso.tarefa);
    base::rodar(c().aguardarPendencias());
    EXPECT_EQ(frente("e1", caso.frente).estado, caso.estado) << caso.frente << " " << nomeDoEstado(caso.tarefa.estado);
    EXPECT_EQ(frente("e1", caso.frente).resumo, caso.resumo) << caso.frente;
  }
  EXPECT_EQ(frente("e1", "b").estado, EstadoFrenteAgente::rodando) << "a's conclusion started it in the background";
  EXPECT_EQ(instrucoes["b"],
            "Você é a frente \"Frente b\" de uma equipe Zerezi.\n"
            "Trabalhe somente no ownership reservado: src/b.\n"
            "Não altere escopo de outra frente. Faça checkpoint, teste e relate um resumo\n"
            "curto para o coordenador.\n"
            "Use ver_equipe_de_agentes para consultar handoffs já registrados e\n"
            "enviar_mensagem_equipe quando outra frente ou o coordenador precisar receber\n"
            "progresso, decisão ou localização de artefato.\n"
            "Dependências concluídas:\n"
            "- Frente a: Frente concluída.");
  EXPECT_EQ(catalogo()["teams"][0]["frentes"][1]["estado"], "rodando");
  c().sincronizarTarefa(fim("desconhecida", EstadoTarefa::falhou));
  EXPECT_EQ(frente("e1", "b").estado, EstadoFrenteAgente::rodando);
}

TEST_F(Coordenador, AStarterThatFailsKeepsTheFrontsStartedBeforeItAndABackgroundStartRecordsTheFailure) {
  EXPECT_EQ(erro([]() -> base::Tarefa<void> { co_await c().iniciarProntas("nada"); }()), "Equipe não encontrada.");
  ASSERT_EQ(erro(c().adicionar(PlanoEquipeAgentes("c1", {coordFrente("a"), coordFrente("b")}, "e1"))), "ok");
  falhar = {"b"};
  EXPECT_EQ(erro([]() -> base::Tarefa<void> { co_await c().iniciarProntas("e1"); }()),
            "Esta conversa já tem 4 trabalhadores rodando.");
  EXPECT_EQ(frente("e1", "a").estado, EstadoFrenteAgente::rodando);
  EXPECT_FALSE(frente("e1", "a").tarefaId.empty());
  EXPECT_EQ(catalogo()["teams"][0]["frentes"][0]["estado"], "rodando") << "what started stays stored";
  EXPECT_EQ(frente("e1", "b").estado, EstadoFrenteAgente::pendente);

  ASSERT_EQ(erro(c().adicionar(PlanoEquipeAgentes("c2", {coordFrente("a"), coordFrente("b", {"a"})}, "e2"))), "ok");
  base::rodar(c().iniciarProntas("e2"));
  c().sincronizarTarefa(fim(frente("e2", "a").tarefaId, EstadoTarefa::terminou, "ok"));
  base::rodar(c().aguardarPendencias());
  EXPECT_EQ(frente("e2", "b").estado, EstadoFrenteAgente::falhou);
  EXPECT_EQ(frente("e2", "b").resumo,
            "Não foi possível iniciar esta frente: Esta conversa já tem 4 trabalhadores rodando.");
  EXPECT_TRUE(c().porConversa("c2")->finalizado());

  c().iniciarTrabalhador = nullptr;
  ASSERT_EQ(erro(c().adicionar(PlanoEquipeAgentes("c3", {coordFrente("a"), coordFrente("b")}, "e3"))), "ok");
  EXPECT_EQ(erro([]() -> base::Tarefa<void> { co_await c().iniciarProntas("e3"); }()),
            "Executor de equipe indisponível.");
}

TEST_F(Coordenador, ARestartPausesRunningFrontsAndAnUnreadableCatalogueIsSetAside) {
  ASSERT_EQ(erro(c().adicionar(PlanoEquipeAgentes("c1", {coordFrente("a"), coordFrente("b")}, "e1"))), "ok");
  const auto iniciadas = base::rodar(c().iniciarProntas("e1"));
  base::rodar(c().registrarMensagem("e1", {"a", "b", TipoMensagemEquipe::handoff, "rotas"}));
  EXPECT_EQ(erro(c().registrarMensagem("e9", {"a", "b", TipoMensagemEquipe::handoff, "x"})), "Equipe não encontrada.");
  EXPECT_EQ(erro(c().registrarMensagem("e1", {"a", "z", TipoMensagemEquipe::handoff, "x"})),
            "Mensagem possui remetente ou destino fora da equipe.");
  const std::string salvo = catalogo().dump();

  base::rodar(c().carregar());
  ASSERT_EQ(c().planos.size(), 1u);
  EXPECT_EQ(frente("e1", "a").estado, EstadoFrenteAgente::pausada);
  EXPECT_EQ(c().planos[0].mensagens.at(0).resumo, "rotas");
  c().sincronizarTarefa(fim(iniciadas[0].id, EstadoTarefa::terminou, "feito depois"));
  base::rodar(c().aguardarPendencias());
  EXPECT_EQ(frente("e1", "a").estado, EstadoFrenteAgente::concluida) << "a paused front still concludes";

  // One team that reads but is invalid is skipped; one that does not read
  // discards the whole catalogue.
  auto j = ordered_json::parse(salvo);
  auto invalida = j["teams"][0];
  invalida["id"] = "e2";
  invalida["frentes"].erase(1);
  j["teams"].push_back(invalida);
  gravarCatalogo(j.dump());
  base::rodar(c().carregar());
  ASSERT_EQ(c().planos.size(), 1u);
  EXPECT_EQ(c().planos[0].id, "e1");
  EXPECT_EQ(copiasInvalidas(), 0);

  auto outroSchema = ordered_json::parse(salvo);
  outroSchema["teams"][0]["schema"] = "zerezi.agent-team.v0";
  const std::string ruins[] = {"{", R"({"schema":"zerezi.agent-teams.v2","teams":[]})", outroSchema.dump(),
                               R"({"schema":"zerezi.agent-teams.v1","teams":{}})"};
  int copias = 0;
  for (const auto& texto : ruins) {
    gravarCatalogo(texto);
    base::rodar(c().carregar());
    EXPECT_TRUE(c().planos.empty()) << texto;
    EXPECT_EQ(copiasInvalidas(), ++copias) << texto;
    g_usleep(2000); // the copies are named by the microsecond
  }
  std::filesystem::remove(CoordenadorEquipes::arquivoDoCatalogo());
  base::rodar(c().carregar());
  EXPECT_TRUE(c().planos.empty());
}

} // namespace
} // namespace zerezi
