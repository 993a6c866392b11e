#include <gtest/gtest.h>

#include <filesystem>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "base/fluxo.hpp"
#include "core/missoes/missoes_longas.hpp"
#include "data/registros/message.hpp"
#include "data/registros/tarefa/execucao_da_tarefa.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/core/missoes/apoio_missoes.hpp"

using nlohmann::ordered_json;
using zerezi::EstadoMissaoLonga;
using zerezi::MissoesLongas;
using zerezi::PoliticaMissaoLonga;
namespace fs = std::filesystem;


TEST_F(Missoes, PausingKeepsWhatThisBuildDoesNotReadOfTheStoredMission) {
  gravar(ordered_json::array({missao("c1", "ativa"), missao("c2", "concluida")}));
  ASSERT_EQ(MissoesLongas::instance().tudo().size(), 2u);
  EXPECT_TRUE(base::rodar(MissoesLongas::instance().pausar("c1", "Porque sim")));
  // Only a mission in progress pauses.
  EXPECT_FALSE(base::rodar(MissoesLongas::instance().pausar("c2", "Porque sim")));
  EXPECT_FALSE(base::rodar(MissoesLongas::instance().pausar("c3", "Porque sim")));
  base::rodar(MissoesLongas::instance().salvamentoPendente());

  const auto j = lido();
  EXPECT_EQ(j["versao"], 2);
  ordered_json c1;
  for (const auto& m : j["missoes"])
    if (m["conversa_id"] == "c1") c1 = m;
  EXPECT_EQ(c1["estado"], "pausada");
  EXPECT_EQ(c1["proximo_passo"], "Porque sim");
  EXPECT_EQ(c1["pedido"], "Suba o servidor");
  EXPECT_EQ(c1["marcos"].size(), 1u);
  // And a restart reads it back.
  base::rodar(MissoesLongas::instance().carregar());
  EXPECT_EQ(MissoesLongas::instance().daConversa("c1")->estado, EstadoMissaoLonga::pausada);
}

TEST_F(Missoes, ADamagedFileIsCopiedAsideBeforeAnythingOverwritesIt) {
  teste::escreverArquivo(arquivo, R"({"versao":2,"missoes":[{"id":"x","conversa_id":"c","ciclo":"dois"}]})");
  base::rodar(MissoesLongas::instance().carregar());
  EXPECT_TRUE(MissoesLongas::instance().tudo().empty());
  int copias = 0;
  for (const auto& e : fs::directory_iterator(fs::path(arquivo).parent_path()))
    if (e.path().filename().string().rfind("missions.json.corrupt-", 0) == 0) {
      ++copias;
      EXPECT_NE(teste::lerArquivo(e.path().string()).find("dois"), std::string::npos);
    }
  EXPECT_EQ(copias, 1);
}

TEST_F(Missoes, TheLimitsDecideTheWaitAndTheRestart) {
  PoliticaMissaoLonga politica;
  politica.duracaoMaxima = std::chrono::minutes(30);
  const std::int64_t agora = 1000 + 60'000;
  struct Caso {
    const char* nome;
    PoliticaMissaoLonga politica;
    std::int64_t iniciada;
    std::optional<std::int64_t> custo;
    EstadoMissaoLonga estado;
    const char* motivo;
  };
  PoliticaMissaoLonga desligada = politica;
  desligada.continuarAutomaticamente = false;
  PoliticaMissaoLonga comOrcamento = politica;
  comOrcamento.orcamentoCentavos = 50;
  const std::vector<Caso> casos = {
      {"switched off", desligada, 1000, std::nullopt, EstadoMissaoLonga::pausada,
       "A continuação automática está desligada."},
      {"too old", politica, agora - 30 * 60'000, std::nullopt, EstadoMissaoLonga::limiteAtingido,
       "A missão alcançou o tempo máximo configurado."},
      {"budget spent", comOrcamento, 1000, 50, EstadoMissaoLonga::limiteAtingido,
       "A missão alcançou o orçamento máximo configurado."},
  };
  for (const auto& caso : casos) {
    auto m = missao("c1", "aguardandoRede", caso.iniciada);
    if (caso.custo) m["custo_centavos"] = *caso.custo;
    gravar(ordered_json::array({m}));
    auto d = base::rodar(MissoesLongas::instance().validarEsperaDeInfraestrutura(agora, "c1", caso.politica));
    ASSERT_TRUE(d) << caso.nome;
    EXPECT_FALSE(d->continuar) << caso.nome;
    EXPECT_EQ(d->missao.estado, caso.estado) << caso.nome;
    EXPECT_EQ(d->missao.proximoPasso, caso.motivo) << caso.nome;
    // A mission no longer going gives nothing.
    EXPECT_FALSE(base::rodar(MissoesLongas::instance().validarEsperaDeInfraestrutura(agora, "c1", politica))) << caso.nome;
  }

  gravar(ordered_json::array({missao("c1", "aguardandoRede")}));
  auto d = base::rodar(MissoesLongas::instance().validarEsperaDeInfraestrutura(agora, "c1", politica));
  ASSERT_TRUE(d);
  EXPECT_TRUE(d->continuar);
  EXPECT_EQ(d->missao.estado, EstadoMissaoLonga::aguardandoRede);

  auto r = base::rodar(MissoesLongas::instance().prepararRetomadaAposReinicio(
      agora, "c1", respostaDoCiclo("m7", "blocked", R"({"etapa":"interrompida","retomada_disponivel":true})"), politica));
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->continuar);
  EXPECT_EQ(r->atraso, std::chrono::seconds(1));
  EXPECT_EQ(r->missao.estado, EstadoMissaoLonga::ativa);
  EXPECT_EQ(MissoesLongas::instance().daConversa("c1")->ultimaMensagemId, "m7");
}


TEST_F(Missoes, ACycleStartsAMissionOnlyWithAFreeSlotAndRefusesAMovedProject) {
  gravar(ordered_json::array({missao("c2", "ativa")}));
  auto& r = MissoesLongas::instance();
  PoliticaMissaoLonga p;
  p.maximoSimultaneas = 1;
  EXPECT_FALSE(r.podeIniciarCiclo("c1", p));
  EXPECT_TRUE(r.podeIniciarCiclo("c2", p)) << "its own mission holds the slot";
  EXPECT_FALSE(base::rodar(r.iniciarCiclo(5000, "c1", "linux local", "local:x", "m", "Faça", {}, p, "proj", "p1")));
  p.maximoSimultaneas = 2;
  auto m = base::rodar(r.iniciarCiclo(5000, "c1", "linux local", "local:x", "m", "Faça", {}, p, "proj", "p1"));
  ASSERT_TRUE(m);
  EXPECT_EQ(m->id, "ml-5000-c1");
  EXPECT_EQ(m->ciclo, 1);
  EXPECT_EQ(m->estado, EstadoMissaoLonga::ativa);
  EXPECT_EQ(base::rodar(r.iniciarCiclo(6000, "c1", "", "local:x", "m", "", {}, p, "proj", "p1"))->ciclo, 2);
  EXPECT_EQ(r.daConversa("c1")->pedido, "Faça") << "an empty request keeps the mission's";
  // Another project under the same mission pauses it and refuses the cycle.
  EXPECT_THROW(base::rodar(r.iniciarCiclo(7000, "c1", "", "local:x", "m", "x", {}, p, "outro", "p1")),
               zerezi::ErroDeEstadoDaMissao);
  EXPECT_EQ(r.daConversa("c1")->estado, EstadoMissaoLonga::pausada);
  // A mission that stopped is replaced by a new one.
  EXPECT_EQ(base::rodar(r.iniciarCiclo(8000, "c1", "", "local:x", "m", "x", {}, p, "outro", "p1"))->id, "ml-8000-c1");
}

TEST_F(Missoes, TheEndOfACycleDecidesTheMissionsNextState) {
  struct Caso {
    const char* status;
    const char* execucao;
    std::size_t materiais;
    EstadoMissaoLonga esperado;
    const char* passo;
  };
  const Caso casos[] = {
      {"completed", nullptr, 0, EstadoMissaoLonga::concluida, ""},
      {"completed", R"({"etapa":"aguardando_continuacao"})", 0, EstadoMissaoLonga::aguardandoContinuacao,
       "O modelo parou sem executar."},
      {"completed", R"({"etapa":"executando"})", 2, EstadoMissaoLonga::pausada,
       "A resposta terminou sem comprovante verificável de persistência e teste."},
      {"cancelled", R"({"etapa":"executando"})", 0, EstadoMissaoLonga::parada, "A pessoa interrompeu a execução."},
      {"failed", R"({"etapa":"falhou"})", 0, EstadoMissaoLonga::pausada,
       "Não existe um ponto seguro confirmado para retomar."},
  };
  PoliticaMissaoLonga p;
  auto& r = MissoesLongas::instance();
  for (const auto& c : casos) {
    gravar(ordered_json::array({missao("c1", "ativa")}));
    auto d = base::rodar(r.concluirCiclo(5000, "c1", 30, respostaDoCiclo("m9", c.status, c.execucao), p, c.materiais));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->missao.estado, c.esperado) << c.status << " " << (c.execucao ? c.execucao : "-");
    EXPECT_EQ(d->missao.proximoPasso, c.passo);
    EXPECT_FALSE(d->continuar);
    EXPECT_EQ(d->missao.ultimaMensagemId, "m9");
    EXPECT_EQ(d->missao.custoCentavos, 30);
    // The same answer again is accounted once.
    EXPECT_EQ(base::rodar(r.concluirCiclo(6000, "c1", 30, respostaDoCiclo("m9", c.status, c.execucao), p, 0))
                  ->missao.custoCentavos,
              30);
  }
  // Pending durable tasks make the mission wait for them.
  auto comTarefa = missao("c1", "ativa");
  comTarefa["tarefas"] = ordered_json::array({{{"id", "t1"}, {"iniciada_em", 1}}});
  gravar(ordered_json::array({comTarefa}));
  auto d = base::rodar(r.concluirCiclo(5000, "c1", {}, respostaDoCiclo("m9", "completed", nullptr), p, 0));
  EXPECT_EQ(d->missao.estado, EstadoMissaoLonga::aguardandoTarefa);
  EXPECT_EQ(d->missao.proximoPasso, "Aguardando 1 tarefa(s) durável(is) terminar(em).");
  EXPECT_FALSE(base::rodar(r.concluirCiclo(5000, "c9", {}, respostaDoCiclo("m9", "completed", nullptr), p, 0)));
}

// Only an answer that acted and proved nothing is reported; one that did
// nothing waits for an instruction, and a hand-over waits for its worker.
TEST_F(Missoes, OnlyAnAnswerThatActedWithoutProofCountsAReport) {
  struct Caso {
    const char* nome;
    const char* texto;
    const char* execucao;
    std::size_t materiais;
    EstadoMissaoLonga estado;
    bool relato;
  };
  const Caso casos[] = {
      {"no action, empty text", "  ", nullptr, 0, EstadoMissaoLonga::pausada, false},
      {"no action, a text", "Pronto.", nullptr, 0, EstadoMissaoLonga::concluida, false},
      {"acted without a record", "Pronto.", nullptr, 1, EstadoMissaoLonga::pausada, true},
      {"a record without proof", "Pronto.", R"({"etapa":"executando"})", 0, EstadoMissaoLonga::pausada, true},
      {"handed to a worker", "Pronto.", R"({"etapa":"transferida","comprovante":{"estado":"transferida"}})", 1,
       EstadoMissaoLonga::aguardandoTarefa, false},
  };
  auto& r = MissoesLongas::instance();
  int relatos = 0;
  r.aoTerminarSemComprovante = [&](const zerezi::ExecucaoDaTarefa*, std::size_t) { ++relatos; };
  for (const auto& c : casos) {
    gravar(ordered_json::array({missao("c1", "ativa")}));
    relatos = 0;
    auto m = respostaDoCiclo("m9", "completed", c.execucao);
    m.parts = {zerezi::ContentPart::text(c.texto)};
    auto d = base::rodar(r.concluirCiclo(5000, "c1", 0, m, PoliticaMissaoLonga{}, c.materiais));
    EXPECT_EQ(d->missao.estado, c.estado) << c.nome << ": " << d->missao.proximoPasso;
    EXPECT_EQ(relatos, c.relato ? 1 : 0) << c.nome;
  }
  r.aoTerminarSemComprovante = nullptr;
}

TEST_F(Missoes, AnOldProjectReferenceMovesToTheProjectsIdOnlyWhereItMatches) {
  struct Caso {
    const char* nome;
    const char* conversa;
    const char* antigo;
    std::string novo;
    const char* guardado; // the mission's project before
    std::string esperado;
  };
  const Caso casos[] = {
      {"the old reference", "c1", " legado:Loja ", "  proj-42 ", "legado:Loja", "proj-42"},
      {"another project", "c1", "legado:Outra", "proj-42", "legado:Loja", "legado:Loja"},
      {"a blank old reference", "c1", "  ", "proj-42", "", ""},
      {"a blank new id", "c1", "legado:Loja", "  ", "legado:Loja", "legado:Loja"},
      {"a long id is cut", "c1", "legado:Loja", std::string(300, 'p'), "legado:Loja", std::string(240, 'p') + "…"},
      {"no mission", "c9", "legado:Loja", "proj-42", "legado:Loja", "legado:Loja"},
  };
  auto& r = MissoesLongas::instance();
  for (const auto& c : casos) {
    auto m = missao("c1", "pausada");
    m["projeto_id"] = c.guardado;
    gravar(ordered_json::array({m}));
    base::rodar(r.migrarProjetoLegado(c.antigo, c.conversa, c.novo));
    EXPECT_EQ(r.daConversa("c1")->projetoId, c.esperado) << c.nome;
    const bool mudou = c.esperado != c.guardado;
    EXPECT_EQ(r.daConversa("c1")->atualizadaEm != 1000, mudou) << c.nome;
    // What changed reached the file.
    base::rodar(r.salvamentoPendente());
    base::rodar(r.carregar());
    EXPECT_EQ(r.daConversa("c1")->projetoId, c.esperado) << c.nome;
  }
}
