#include <gtest/gtest.h>

#include "core/memoria_projeto/retomada_duravel.hpp"
#include "rede/llm_exception.hpp"
#include "tests/core/missoes/apoio_missoes.hpp"

using zerezi::EstadoMissaoLonga;
using zerezi::PoliticaMissaoLonga;
using namespace std::chrono_literals;

namespace {

struct CicloDaMissao : Missoes {};

// A failed turn that left a resume point; `diario` says what it confirmed.
std::string execucaoFalha(const char* diario, const char* checkpoint = nullptr) {
  ordered_json e = {{"etapa", "interrompida"},
                    {"retomada_disponivel", true},
                    {"ponto_seguro", "Depois de gravar main.cpp."},
                    {"diario", ordered_json::parse(diario)}};
  if (checkpoint) e["checkpoint"] = ordered_json::parse(checkpoint);
  return e.dump();
}

constexpr const char* kConfirmado =
    R"([{"id":"a","assinatura":"escrever:main.cpp","rotulo":"Escrever","estado":"concluida","ok":true,"tem_efeito":true}])";

zerezi::Message falhou(const std::string& id, const std::string& erro, const std::string& execucao) {
  zerezi::Message m = respostaDoCiclo(id, "failed", execucao.c_str());
  m.error = erro;
  return m;
}

} // namespace

TEST_F(CicloDaMissao, AFailedCycleWaitsRetriesOrPausesByItsFailureAndThePolicy) {
  PoliticaMissaoLonga aguardar;
  PoliticaMissaoLonga pausar;
  pausar.perdaDeRede = pausar.perdaDeSsh = zerezi::ComportamentoPerdaMissao::pausar;
  // The limits come before the failure is read, and record none.
  PoliticaMissaoLonga curta;
  curta.duracaoMaxima = std::chrono::milliseconds(4000);
  PoliticaMissaoLonga orcada;
  orcada.orcamentoCentavos = 10;
  const std::string progresso = execucaoFalha(kConfirmado);
  // Only a changed file of the checkpoint is progress too.
  const std::string soArquivo = execucaoFalha(
      "[]", R"({"id":"cp-9","arquivos":[{"caminho":"a.txt","existia":true,"hash_antes":"1","hash_depois":"2"}]})");
  const std::string semProgresso = execucaoFalha(
      R"([{"id":"c","rotulo":"Editar","estado":"falhou","ok":false,"tem_efeito":true}])");
  struct Caso {
    const char* nome;
    const char* erro;
    const std::string& execucao;
    const PoliticaMissaoLonga& politica;
    EstadoMissaoLonga estado;
    std::string passo;
    std::chrono::milliseconds atraso; // zero: it does not go on
    std::size_t falhas = 1;
  };
  const Caso casos[] = {
      {"network lost, waiting", "Could not connect: Connection refused", progresso, aguardar,
       EstadoMissaoLonga::aguardandoRede, "Depois de gravar main.cpp.", 8s},
      {"network lost, manual", "Could not connect: Connection refused", progresso, pausar, EstadoMissaoLonga::pausada,
       "A rede caiu; a política configurada exige retomada manual.", 0ms},
      {"ssh lost, waiting", "ssh: connect to host box port 22: timed out", progresso, aguardar,
       EstadoMissaoLonga::aguardandoSsh, "Depois de gravar main.cpp.", 8s},
      {"ssh lost, manual", "ssh: connect to host box port 22: timed out", progresso, pausar,
       EstadoMissaoLonga::pausada, "O SSH caiu; a política configurada exige retomada manual.", 0ms},
      {"time-out retried", "request timed out", progresso, aguardar, EstadoMissaoLonga::ativa,
       "Depois de gravar main.cpp.", 2s},
      {"checkpoint file alone is progress", "Connection refused", soArquivo, aguardar,
       EstadoMissaoLonga::aguardandoRede, "Depois de gravar main.cpp.", 8s},
      {"rejected key needs the person", "HTTP 401 invalid api key", progresso, aguardar, EstadoMissaoLonga::pausada,
       "a credencial ou o acesso foi rejeitado", 0ms},
      {"nothing confirmed", "Connection refused", semProgresso, aguardar, EstadoMissaoLonga::pausada,
       "O ciclo não confirmou progresso material.", 0ms},
      {"out of time", "Connection refused", progresso, curta, EstadoMissaoLonga::limiteAtingido,
       "A missão alcançou o tempo máximo configurado.", 0ms, 0},
      {"budget spent by this turn", "Connection refused", progresso, orcada, EstadoMissaoLonga::limiteAtingido,
       "A missão alcançou o orçamento máximo configurado.", 0ms, 0},
  };
  auto& r = MissoesLongas::instance();
  for (const auto& c : casos) {
    gravar(ordered_json::array({missao("c1", "ativa", 1000)}));
    auto d = base::rodar(r.concluirCiclo(5000, "c1", 10, falhou("m9", c.erro, c.execucao), c.politica, 1));
    ASSERT_TRUE(d) << c.nome;
    EXPECT_EQ(d->missao.estado, c.estado) << c.nome;
    EXPECT_EQ(d->missao.proximoPasso, c.passo) << c.nome;
    EXPECT_EQ(d->continuar, c.atraso > 0ms) << c.nome;
    EXPECT_EQ(d->atraso, c.atraso) << c.nome;
    // Every such end keeps its failure, and a restart reads it back.
    base::rodar(r.salvamentoPendente());
    base::rodar(r.carregar());
    const auto lida = r.daConversa("c1");
    ASSERT_EQ(lida->falhas.size(), c.falhas) << c.nome;
    if (c.falhas) {
      EXPECT_EQ(lida->falhas[0].em, 5000) << c.nome;
    }
    EXPECT_EQ(lida->estado, c.estado) << c.nome;
  }
}

// The turn's own failure is judged by its status and kind: the provider's
// wording of a 503 names no cause, and a network failure need not say so.
TEST_F(CicloDaMissao, TheTurnsFailureIsJudgedByItsStatusAndKindNotItsWording) {
  using zerezi::LlmException;
  PoliticaMissaoLonga p;
  const std::string progresso = execucaoFalha(kConfirmado);
  const char* sobrecarga = "The upstream server is overloaded right now";
  struct Caso {
    const char* nome;
    std::exception_ptr falha; // none: only the stored text is left
    const char* texto;
    EstadoMissaoLonga estado;
    std::chrono::milliseconds atraso; // zero: it does not go on
    const char* codigo;
  };
  const Caso casos[] = {
      {"503 with an edit saved", std::make_exception_ptr(LlmException(sobrecarga, {.status = 503})), sobrecarga,
       EstadoMissaoLonga::ativa, 2s, "modelo_indisponivel"},
      {"504 without the word", std::make_exception_ptr(LlmException("Gateway gave up", {.status = 504})),
       "Gateway gave up", EstadoMissaoLonga::ativa, 2s, "transporte_timeout"},
      {"a connection failure says nothing of it",
       std::make_exception_ptr(LlmException("Não foi possível falar com o provedor.", {.tipo = "rede"})),
       "Não foi possível falar com o provedor.", EstadoMissaoLonga::aguardandoRede, 8s, "rede_indisponivel"},
      {"a refused key", std::make_exception_ptr(LlmException("Chave recusada pelo provedor", {.status = 401})),
       "Chave recusada pelo provedor", EstadoMissaoLonga::pausada, 0ms, "credencial_rejeitada"},
      {"after a restart only the text is left", nullptr, sobrecarga, EstadoMissaoLonga::pausada, 0ms,
       "falha_nao_classificada"},
  };
  auto& r = MissoesLongas::instance();
  for (const auto& c : casos) {
    gravar(ordered_json::array({missao("c1", "ativa", 1000)}));
    auto d = base::rodar(r.concluirCiclo(5000, "c1", 0, falhou("m9", c.texto, progresso), p, 1, c.falha));
    ASSERT_TRUE(d) << c.nome;
    EXPECT_EQ(d->missao.estado, c.estado) << c.nome << ": " << d->missao.proximoPasso;
    EXPECT_EQ(d->continuar, c.atraso > 0ms) << c.nome;
    EXPECT_EQ(d->atraso, c.atraso) << c.nome;
    ASSERT_EQ(d->missao.falhas.size(), 1u) << c.nome;
    EXPECT_EQ(d->missao.falhas[0].codigo, c.codigo) << c.nome;
  }
}

// A resume chain the brake stopped had its safe point: the mission says the
// brake's reason, not that there was none.
TEST_F(CicloDaMissao, ABrakedResumeChainPausesWithTheBrakesReason) {
  auto& r = MissoesLongas::instance();
  PoliticaMissaoLonga p;
  ordered_json freada = ordered_json::parse(execucaoFalha(kConfirmado));
  freada["retomada_disponivel"] = false;
  freada["origem_retomada_id"] = "m5";
  freada["tentativas_retomada"] = 3;
  freada["pendencias"] = {zerezi::retomada_duravel::kTextoDoFreio};
  // The same chain closed for another reason (a failure that cannot resume).
  ordered_json semPonto = freada;
  semPonto["pendencias"] = {"Chave rejeitada (HTTP 401)"};
  const std::pair<ordered_json, const char*> casos[] = {
      {freada, zerezi::retomada_duravel::kTextoDoFreio},
      {semPonto, "Não existe um ponto seguro confirmado para retomar."},
  };
  for (const auto& [execucao, passo] : casos) {
    gravar(ordered_json::array({missao("c1", "ativa", 1000)}));
    auto d = base::rodar(r.concluirCiclo(5000, "c1", 0, falhou("m9", "Connection reset", execucao.dump()), p, 1));
    EXPECT_EQ(d->missao.estado, EstadoMissaoLonga::pausada);
    EXPECT_EQ(d->missao.proximoPasso, passo);
    EXPECT_FALSE(d->continuar);
  }
}

TEST_F(CicloDaMissao, TheSameCheckpointTwiceMorePausesAndAFullHouseStopsWithoutAFailure) {
  auto& r = MissoesLongas::instance();
  PoliticaMissaoLonga p;
  gravar(ordered_json::array({missao("c1", "ativa", 1000)}));
  const std::string execucao = execucaoFalha(kConfirmado);
  std::vector<bool> seguiu;
  for (int i = 0; i < 3; ++i) {
    auto d = base::rodar(r.concluirCiclo(5000 + i, "c1", 0, falhou("m" + std::to_string(i), "Connection reset", execucao), p, 1));
    seguiu.push_back(d->continuar);
    if (i < 2) base::rodar(r.iniciarCiclo(6000 + i, "c1", "", "", "m", "", {}, p, "", "p1"));
  }
  EXPECT_EQ(seguiu, (std::vector<bool>{true, true, false}));
  const auto m = r.daConversa("c1");
  EXPECT_EQ(m->estado, EstadoMissaoLonga::pausada);
  EXPECT_EQ(m->proximoPasso, "Dois ciclos terminaram no mesmo checkpoint; revise antes de repetir.");
  EXPECT_EQ(m->repeticoesSemProgresso, 2);
  EXPECT_EQ(m->falhas.size(), 3u);

  // With the one slot taken by another conversation the mission stops here.
  p.maximoSimultaneas = 0; // clamped to 1
  gravar(ordered_json::array({missao("c1", "ativa", 1000), missao("c2", "aguardandoTarefa", 1000)}));
  auto d = base::rodar(r.concluirCiclo(5000, "c1", 0, falhou("m9", "Connection reset", execucao), p, 1));
  EXPECT_FALSE(d->continuar);
  EXPECT_EQ(d->missao.proximoPasso, "O limite de missões simultâneas foi alcançado.");
  EXPECT_TRUE(d->missao.falhas.empty());
}

TEST_F(CicloDaMissao, ARestartResumesFromTheAnswersSafePointUnlessThePolicyOrItsFailureSaysNo) {
  auto& r = MissoesLongas::instance();
  PoliticaMissaoLonga aguardar;
  PoliticaMissaoLonga pausar;
  pausar.perdaDeRede = zerezi::ComportamentoPerdaMissao::pausar;
  const std::string comPonto = execucaoFalha(kConfirmado, R"({"id":"cp-3","arquivos":[]})");
  struct Caso {
    const char* nome;
    const char* erro;
    const char* execucao;
    const PoliticaMissaoLonga& politica;
    EstadoMissaoLonga estado;
    const char* passo;
    std::chrono::milliseconds atraso;
  };
  const Caso casos[] = {
      {"closed mid-cycle", "", comPonto.c_str(), aguardar, EstadoMissaoLonga::ativa, "Depois de gravar main.cpp.", 1s},
      {"network was down", "Connection refused", comPonto.c_str(), aguardar, EstadoMissaoLonga::aguardandoRede,
       "Depois de gravar main.cpp.", 8s},
      {"network, manual", "Connection refused", comPonto.c_str(), pausar, EstadoMissaoLonga::pausada,
       "A rede caiu; a política configurada exige retomada manual.", 0ms},
      {"no safe point", "", R"({"etapa":"falhou"})", aguardar, EstadoMissaoLonga::pausada,
       "Não existe um ponto seguro confirmado para retomar.", 0ms},
  };
  for (const auto& c : casos) {
    gravar(ordered_json::array({missao("c1", "ativa", 1000)}));
    auto d = base::rodar(r.prepararRetomadaAposReinicio(5000, "c1", falhou("m7", c.erro, c.execucao), c.politica));
    ASSERT_TRUE(d) << c.nome;
    EXPECT_EQ(d->missao.estado, c.estado) << c.nome;
    EXPECT_EQ(d->missao.proximoPasso, c.passo) << c.nome;
    EXPECT_EQ(d->atraso, c.atraso) << c.nome;
    EXPECT_EQ(d->continuar, c.atraso > 0ms) << c.nome;
    EXPECT_TRUE(d->missao.falhas.empty()) << c.nome << ": a restart records no failure";
    if (d->continuar) {
      EXPECT_EQ(d->missao.ultimaMensagemId, "m7");
      EXPECT_EQ(d->missao.ultimoCheckpoint, "cp-3");
    }
  }
  gravar(ordered_json::array({missao("c1", "concluida", 1000)}));
  EXPECT_FALSE(base::rodar(r.prepararRetomadaAposReinicio(5000, "c1", falhou("m7", "", comPonto), aguardar)));
}

TEST_F(CicloDaMissao, AFailedWrapUpPausesAnyMissionAndCountsItsCostAndFailureOnce) {
  auto& r = MissoesLongas::instance();
  gravar(ordered_json::array({missao("c1", "concluida", 1000)}));
  const auto resposta = respostaDoCiclo("m9", "completed", R"({"etapa":"concluida","ponto_seguro":"Antes do teste."})");
  for (int i = 0; i < 2; ++i)
    base::rodar(r.registrarFalhaDeFinalizacao(5000, "c1", 40, resposta, "  A finalização local não foi persistida.  "));
  const auto m = r.daConversa("c1");
  EXPECT_EQ(m->estado, EstadoMissaoLonga::pausada);
  EXPECT_EQ(m->proximoPasso, "A finalização local não foi persistida.");
  EXPECT_EQ(m->custoCentavos, 40);
  EXPECT_EQ(m->ultimoCheckpoint, "Antes do teste.");
  ASSERT_EQ(m->falhas.size(), 1u);
  EXPECT_EQ(m->falhas[0].motivo, "A finalização local não foi persistida.");
}

TEST_F(CicloDaMissao, TheCriteriaBecomeThePlanTrimmedAndCut) {
  auto& r = MissoesLongas::instance();
  PoliticaMissaoLonga p;
  std::vector<std::string> criterios = {"  compila  ", "   ", std::string(600, 'x')};
  for (int i = 0; i < 40; ++i) criterios.push_back("passo " + std::to_string(i));
  auto m = base::rodar(r.iniciarCiclo(5000, "c1", "", "", "m", "Faça", criterios, p, "", "p1"));
  ASSERT_EQ(m->plano.size(), 30u);
  EXPECT_EQ(m->plano[0], "compila");
  EXPECT_EQ(m->plano[1], std::string(500, 'x') + "…");
  // Another cycle without criteria keeps the plan.
  EXPECT_EQ(base::rodar(r.iniciarCiclo(6000, "c1", "", "", "m", "", {}, p, "", "p1"))->plano.size(), 30u);
}

TEST_F(CicloDaMissao, PauseStopAndANewGoalActOnlyWhereTheyMayAndAPausedMissionStartsAfresh) {
  auto& r = MissoesLongas::instance();
  PoliticaMissaoLonga p;
  gravar(ordered_json::array({missao("c1", "concluida"), missao("c2", "aguardandoSsh")}));
  EXPECT_FALSE(base::rodar(r.pausar("c1", "Pausa"))) << "a finished mission does not pause";
  base::rodar(r.parar("c1", "Parei"));
  EXPECT_EQ(r.daConversa("c1")->estado, EstadoMissaoLonga::parada);
  EXPECT_TRUE(base::rodar(r.pausar("c2", "Pausa")));
  EXPECT_EQ(r.daConversa("c2")->proximoPasso, "Pausa");

  base::rodar(r.atualizarObjetivo("c2", "  Suba   o\tservidor \n de novo "));
  EXPECT_EQ(r.daConversa("c2")->pedido, "Suba o servidor de novo");
  base::rodar(r.atualizarObjetivo("c2", std::string(2100, 'a')));
  EXPECT_EQ(r.daConversa("c2")->pedido, std::string(2000, 'a'));
  const auto antes = r.daConversa("c2")->atualizadaEm;
  base::rodar(r.atualizarObjetivo("c2", "   "));
  EXPECT_EQ(r.daConversa("c2")->atualizadaEm, antes) << "a blank goal changes nothing";

  // Resuming a paused mission is a new cycle of a new mission.
  auto nova = base::rodar(r.iniciarCiclo(9000, "c2", "", "", "m", "Outra vez", {}, p, "", "p1"));
  EXPECT_EQ(nova->id, "ml-9000-c2");
  EXPECT_EQ(nova->ciclo, 1);
  EXPECT_EQ(nova->custoCentavos, 0);
  EXPECT_TRUE(nova->falhas.empty());
}
