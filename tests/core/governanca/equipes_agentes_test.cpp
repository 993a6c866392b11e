// An agent team's plan as a value: what it refuses, how its fronts move,
// its journal and its JSON form.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/governanca/equipes/equipes_agentes.hpp"

namespace zerezi {
namespace {

using nlohmann::ordered_json;

FrenteAgente frente(std::string id, std::vector<std::string> ownership, std::vector<std::string> deps = {}) {
  FrenteAgente f;
  f.id = id;
  f.titulo = "Frente " + id;
  f.ownership = std::move(ownership);
  f.dependencias = std::move(deps);
  return f;
}

std::string erroDe(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "ok";
}

TEST(PlanoEquipe, OwnedPathsOverlapWhenOneHoldsTheOther) {
  struct Caso {
    const char* a;
    const char* b;
    bool sobrepoe;
  };
  const Caso casos[] = {
      {"src", "src/app", true}, {"src", "src2", false}, {"./src/", "src", true}, {"a\\b", "a/b", true},
      {"/src", "src", false},   {"/", "src", false},    {"./", "./", false},    {"Src", "src", false},
      {"a//b/", "a/b/c", true},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(escoposSobrepostosEquipe(c.a, c.b), c.sobrepoe) << c.a << " / " << c.b;
    EXPECT_EQ(escoposSobrepostosEquipe(c.b, c.a), c.sobrepoe) << c.b << " / " << c.a;
  }
}

TEST(PlanoEquipe, ValidationCollectsEveryErrorInOrder) {
  struct Caso {
    std::string nome;
    std::vector<FrenteAgente> frentes;
    std::vector<std::string> erros;
  };
  FrenteAgente semTitulo = frente("b", {"b"});
  semTitulo.titulo = "  ";
  semTitulo.orcamentoTokens = -1;
  semTitulo.ownership.clear();
  const std::vector<Caso> casos = {
      {"valid", {frente("a", {"src/a"}), frente("b", {"src/b"}, {"a"})}, {}},
      {"one front", {frente("a", {"a"})}, {"A equipe precisa ter de 2 a 4 frentes."}},
      {"five fronts with a bad id",
       {frente("a", {"a"}), frente("b", {"b"}), frente("c", {"c"}), frente("d", {"d"}), frente("E", {"e"})},
       {"A equipe precisa ter de 2 a 4 frentes.", "ID de frente inválido: E."}},
      {"bad ids", {frente(".a", {"a"}), frente(std::string(81, 'x'), {"b"})},
       {"ID de frente inválido: .a.", "ID de frente inválido: " + std::string(81, 'x') + "."}},
      {"duplicate, untitled, negative budget, no ownership",
       {frente("b", {"a"}), semTitulo},
       {"Frente duplicada: b.", "Frente sem título: b.", "Orçamento inválido: b.", "Ownership ausente: b."}},
      {"self and missing dependency", {frente("a", {"a"}, {"a", "z"}), frente("b", {"b"})},
       {"Frente depende dela mesma: a.", "Dependência ausente: a -> z.", "O plano possui dependência circular."}},
      {"cycle", {frente("a", {"a"}, {"b"}), frente("b", {"b"}, {"a"})}, {"O plano possui dependência circular."}},
      {"parallel overlap names every pair",
       {frente("a", {"src", "docs/x"}), frente("b", {"src/ui", "docs/", "lib"})},
       {"Ownership paralelo em conflito: a e b (src ↔ src/ui, docs/x ↔ docs/)."}},
      {"overlap through a chain is sequential",
       {frente("a", {"src"}), frente("b", {"lib"}, {"a"}), frente("c", {"src/ui"}, {"b"})}, {}},
      {"root paths own nothing", {frente("a", {"/"}), frente("b", {"./"})}, {}},
  };
  for (const auto& c : casos) {
    PlanoEquipeAgentes p("c1", c.frentes, "e1");
    EXPECT_EQ(p.validar().erros, c.erros) << c.nome;
  }
  // The ids come first of all.
  PlanoEquipeAgentes semId(" ", {frente("a", {"a"}), frente("b", {"b"})}, "");
  EXPECT_EQ(semId.validar().erros, std::vector<std::string>{"Equipe sem identidade ou conversa."});
  // "Frente depende dela mesma" comes right after its own missing-dependency check.
  PlanoEquipeAgentes proprio("c1", {frente("a", {"a"}, {"a"}), frente("b", {"b"})}, "e1");
  EXPECT_EQ(proprio.validar().texto(), "Frente depende dela mesma: a. O plano possui dependência circular.");
}

TEST(PlanoEquipe, FrontsStartWhenReadyAndConcludingReleasesTheirDependants) {
  PlanoEquipeAgentes p("c1", {frente("api", {"src/api"}), frente("ui", {"src/ui"}, {"api"}), frente("doc", {"doc"})},
                       "e1", {}, 10, 10);
  auto ids = [&] {
    std::vector<std::string> r;
    for (const auto* f : p.prontas()) r.push_back(f->id);
    return r;
  };
  EXPECT_EQ(ids(), (std::vector<std::string>{"api", "doc"}));
  EXPECT_EQ(erroDe([&] { p.iniciar("ui", "t0"); }), "Dependências ainda não concluídas: ui.");
  EXPECT_EQ(erroDe([&] { p.iniciar("x", "t0"); }), "Frente não encontrada: x.");
  EXPECT_EQ(erroDe([&] { p.concluir("api", "cedo"); }), "Frente não está em execução: api.");
  EXPECT_EQ(p.atualizadoEm, 10) << "a refusal changes nothing";

  p.iniciar("api", "t1");
  EXPECT_EQ(p.porId("api")->estado, EstadoFrenteAgente::rodando);
  EXPECT_EQ(p.porId("api")->tarefaId, "t1");
  EXPECT_GT(p.atualizadoEm, 10);
  EXPECT_EQ(erroDe([&] { p.iniciar("api", "t9"); }), "Dependências ainda não concluídas: api.") << "no longer ready";

  p.porId("doc")->estado = EstadoFrenteAgente::pausada;
  p.concluir("doc", std::string(4001, 'r'));
  EXPECT_EQ(p.porId("doc")->resumo, std::string(4000, 'r') + "…") << "a paused front can be concluded";
  EXPECT_EQ(p.porId("ui")->estado, EstadoFrenteAgente::pendente);
  p.concluir("api", "rotas prontas");
  EXPECT_EQ(p.porId("ui")->estado, EstadoFrenteAgente::pronta);
  EXPECT_EQ(ids(), std::vector<std::string>{"ui"});
  EXPECT_FALSE(p.finalizado());
  EXPECT_EQ(p.sinteseFinal(), "");

  p.porId("ui")->estado = EstadoFrenteAgente::cancelada;
  EXPECT_TRUE(p.finalizado());
  EXPECT_EQ(p.sinteseFinal(), "Frente api [concluida]: rotas prontas\nFrente ui [cancelada]: sem resumo\nFrente doc "
                              "[concluida]: " +
                                  std::string(4000, 'r') + "…");

  PlanoEquipeAgentes invalido("c1", {frente("a", {"x"}), frente("b", {"x"})}, "e2");
  EXPECT_EQ(erroDe([&] { invalido.iniciar("a", "t"); }), "Ownership paralelo em conflito: a e b (x ↔ x).");
}

TEST(PlanoEquipe, TheJournalTakesMessagesBetweenItsFrontsAndKeepsTheNewest500) {
  PlanoEquipeAgentes p("c1", {frente("a", {"a"}), frente("b", {"b"})}, "e1");
  const std::string fora = "Mensagem possui remetente ou destino fora da equipe.";
  EXPECT_EQ(erroDe([&] { p.registrarMensagem({"coordenador", "a", TipoMensagemEquipe::pergunta, "x"}); }), fora);
  EXPECT_EQ(erroDe([&] { p.registrarMensagem({"a", "z", TipoMensagemEquipe::pergunta, "x"}); }), fora);
  EXPECT_TRUE(p.mensagens.empty());
  p.registrarMensagem({"a", "coordenador", TipoMensagemEquipe::decisao, "  " + std::string(2001, 'm') + " "});
  EXPECT_EQ(p.mensagens[0].resumo, std::string(2000, 'm') + "…");
  for (int i = 2; i <= 501; ++i) p.registrarMensagem({"a", "b", TipoMensagemEquipe::progresso, std::to_string(i)});
  ASSERT_EQ(p.mensagens.size(), 500u);
  EXPECT_EQ(p.mensagens.front().resumo, "2");
  EXPECT_EQ(p.mensagens.back().resumo, "501");
}

TEST(PlanoEquipe, ItsJsonKeepsEveryFieldAndRefusesWhatItCannotRead) {
  FrenteAgente f = frente("ui", {"src/ui", "assets", "src/app"}, {"zeta", "api"});
  f.perfilId = "revisor";
  f.orcamentoTokens = 900;
  f.estado = EstadoFrenteAgente::concluida;
  f.tarefaId = "t2";
  f.resumo = "feito";
  PlanoEquipeAgentes p("c1", {frente("api", {"src/api"}), frente("zeta", {"z"}), f}, "e1",
                       {MensagemEquipeAgentes("api", "ui", TipoMensagemEquipe::handoff, "rotas", 5)}, 1, 2);
  const ordered_json j = p.toJson();
  EXPECT_EQ(j["frentes"][2].dump(),
            R"({"id":"ui","titulo":"Frente ui","perfil_id":"revisor","dependencias":["api","zeta"],)"
            R"("ownership":["assets","src/app","src/ui"],"orcamento_tokens":900,"estado":"concluida",)"
            R"("tarefa_id":"t2","resumo":"feito"})");
  EXPECT_EQ(j["frentes"][0].dump(),
            R"({"id":"api","titulo":"Frente api","dependencias":[],"ownership":["src/api"],"orcamento_tokens":0,)"
            R"("estado":"pendente"})");
  const PlanoEquipeAgentes lido = PlanoEquipeAgentes::fromJson(j);
  EXPECT_EQ(lido.toJson(), j);
  EXPECT_EQ(lido.mensagens[0].quando, 5);

  ordered_json semTempos = j;
  semTempos.erase("criado_em");
  semTempos["frentes"][0]["estado"] = "voando";
  semTempos["frentes"][0]["ownership"] = {" a ", "", "a", 7};
  semTempos["frentes"].push_back("não é frente");
  const PlanoEquipeAgentes tolerante = PlanoEquipeAgentes::fromJson(semTempos);
  EXPECT_EQ(tolerante.criadoEm, 0) << "absent reads as the epoch";
  EXPECT_EQ(tolerante.frentes.size(), 3u);
  EXPECT_EQ(tolerante.frentes[0].estado, EstadoFrenteAgente::pendente);
  EXPECT_EQ(tolerante.frentes[0].ownership, (std::vector<std::string>{"a", "7"}));

  const std::vector<std::pair<std::string, std::function<void(ordered_json&)>>> ruins = {
      {"schema", [](ordered_json& x) { x["schema"] = "zerezi.agent-team.v2"; }},
      {"frentes", [](ordered_json& x) { x["frentes"] = "a"; }},
      {"ownership", [](ordered_json& x) { x["frentes"][0]["ownership"] = "src"; }},
      {"budget", [](ordered_json& x) { x["frentes"][0]["orcamento_tokens"] = "muito"; }},
      {"date range", [](ordered_json& x) { x["atualizado_em"] = 9e15; }},
      {"time", [](ordered_json& x) { x["mensagens"][0]["quando"] = "ontem"; }},
  };
  for (const auto& [nome, estragar] : ruins) {
    ordered_json x = j;
    estragar(x);
    EXPECT_THROW(PlanoEquipeAgentes::fromJson(x), std::invalid_argument) << nome;
  }
  ordered_json outro = j;
  outro.erase("schema");
  try {
    PlanoEquipeAgentes::fromJson(outro);
    ADD_FAILURE();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Contrato de equipe incompatível.");
  }
}

} // namespace
} // namespace zerezi
