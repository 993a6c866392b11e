// Which tasks and executions the tasks panel lists for a conversation, how
// resumed executions collapse into one entry and how older answers become
// history entries.
#include <gtest/gtest.h>

#include "core/registro_da_tarefa/tarefa.hpp"
#include "core/tarefas/tarefas_painel.hpp"
#include "data/registros/message.hpp"

namespace zerezi {
namespace {

using namespace tarefas_painel;

Tarefa tarefa(std::string id, std::string conversa, EstadoTarefa estado) {
  Tarefa t;
  t.id = std::move(id);
  t.conversaId = std::move(conversa);
  t.estado = estado;
  return t;
}

Message execucao(std::string id, std::string conversa, std::int64_t momento, std::optional<std::string> origem = {},
                 std::string etapa = "concluida", std::string status = "completed") {
  Message m(std::move(id), std::move(conversa), "assistant", {}, momento, momento);
  m.status = std::move(status);
  m.execucao = ExecucaoDaTarefa();
  m.execucao->etapa = std::move(etapa);
  m.execucao->origemRetomadaId = std::move(origem);
  return m;
}

std::vector<std::string> ids(const std::vector<Message>& lista) {
  std::vector<std::string> r;
  for (const auto& m : lista) r.push_back(m.id());
  return r;
}
std::vector<std::string> ids(const Tarefas_& lista) {
  std::vector<std::string> r;
  for (const Tarefa* t : lista) r.push_back(t->id);
  return r;
}

TEST(TarefasDoPainel, ConversationFilterAndStates) {
  const std::vector<Tarefa> registro = {
      tarefa("r", "c1", EstadoTarefa::rodando),  tarefa("p", "c1", EstadoTarefa::pausada),
      tarefa("t", "c1", EstadoTarefa::terminou), tarefa("f", "c1", EstadoTarefa::falhou),
      tarefa("s", "c1", EstadoTarefa::parada),   tarefa("o", "c2", EstadoTarefa::rodando),
  };
  Tarefas_ todas;
  for (const auto& t : registro) todas.push_back(&t);
  struct Caso {
    std::optional<std::string> conversa;
    bool todas;
    std::vector<std::string> atuais, historicas;
  };
  const Caso casos[] = {
      {"c1", false, {"r", "p"}, {"t", "f", "s"}},
      {"  c1 ", false, {"r", "p"}, {"t", "f", "s"}},
      {"   ", false, {}, {}},
      {std::nullopt, false, {}, {}},
      {std::nullopt, true, {"r", "p", "o"}, {"t", "f", "s"}},
      {"c3", false, {}, {}},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(ids(tarefasAtuaisParaConversa(todas, c.conversa, c.todas)), c.atuais) << c.conversa.value_or("-");
    EXPECT_EQ(ids(tarefasHistoricasParaConversa(todas, c.conversa, c.todas)), c.historicas) << c.conversa.value_or("-");
  }
}

TEST(TarefasDoPainel, HowATaskReads) {
  Tarefa t = tarefa("x", "c", EstadoTarefa::terminou);
  t.criadaEm = 1000;
  t.fim = 1000 + 59'900;
  EXPECT_EQ(tempoDaTarefa(duracaoDaTarefaMs(t, 0)), "59s");
  t.fim = 1000 + 60'000;
  EXPECT_EQ(tempoDaTarefa(duracaoDaTarefaMs(t, 0)), "1min 0s");
  t.fim.reset();
  EXPECT_EQ(tempoDaTarefa(duracaoDaTarefaMs(t, 1000 + 185'000)), "3min 5s") << "a running task counts to now";

  struct Falha {
    EstadoTarefa estado;
    std::optional<int> codigo;
    bool falhou;
  };
  for (const auto& c : {Falha{EstadoTarefa::terminou, 1, true}, Falha{EstadoTarefa::terminou, 0, false},
                        Falha{EstadoTarefa::terminou, std::nullopt, false}, Falha{EstadoTarefa::falhou, {}, true},
                        Falha{EstadoTarefa::parada, 1, false}}) {
    t.estado = c.estado;
    t.codigoSaida = c.codigo;
    EXPECT_EQ(tarefaFalhou(t), c.falhou) << nomeDoEstado(c.estado) << " " << c.codigo.value_or(-1);
  }

  t.tokensUsados = 1200;
  EXPECT_EQ(tokensDaTarefa(t), "1200");
  t.orcamentoTokens = 5000;
  EXPECT_EQ(tokensDaTarefa(t), "1200/5000");

  EXPECT_EQ(contadorDaAba(0), "");
  EXPECT_EQ(contadorDaAba(99), "99");
  EXPECT_EQ(contadorDaAba(150), "99+");

  const EventoTarefa prioridade{"prioridade_parcial", "guardado", "", 0};
  EXPECT_EQ(rotuloDoEventoTarefa(prioridade, "en"), "Reduced priority preserved");
  EXPECT_EQ(rotuloDoEventoTarefa(prioridade, "ja"), "低い優先度を維持");
  EXPECT_EQ(rotuloDoEventoTarefa(prioridade, "es"), "Prioridade reduzida preservada");
  EXPECT_EQ(rotuloDoEventoTarefa({"ferramenta", "Leu main.cpp", "", 0}, "en"), "Leu main.cpp");

  EXPECT_EQ(indiceDaAba("historico"), 2);
  EXPECT_EQ(indiceDaAba("paralelas"), 4);
  EXPECT_EQ(indiceDaAba("outra"), std::nullopt);
  EXPECT_EQ(indiceDaAba(std::nullopt), std::nullopt);
}

TEST(TarefasDoPainel, ResumeChainsCollapseToTheirNewestEntry) {
  struct Caso {
    const char* nome;
    std::vector<Message> mensagens;
    std::vector<std::string> agrupadas;
  };
  const Caso casos[] = {
      {"chain A <- B <- C", {execucao("A", "c", 10), execucao("B", "c", 30, "A"), execucao("C", "c", 20, "B")}, {"B"}},
      {"origin outside the input roots B",
       {execucao("A", "c", 10), execucao("B", "c", 30, "X"), execucao("C", "c", 20, "B")},
       {"B", "A"}},
      {"origin in another conversation is not visible",
       {execucao("A", "outra", 50), execucao("B", "c", 30, "A"), execucao("C", "c", 40, "B")},
       {"C"}},
      {"equal moments: the later one wins", {execucao("A", "c", 10), execucao("B", "c", 10, " A ")}, {"B"}},
      {"own id as origin", {execucao("A", "c", 10, "A"), execucao("Z", "c", 5)}, {"A", "Z"}},
      // The walk stops at the repeated id, so each one ends at the other.
      {"two origins naming each other", {execucao("A", "c", 10, "B"), execucao("B", "c", 20, "A")}, {"B", "A"}},
      {"newest first", {execucao("A", "c", 1), execucao("B", "c", 3), execucao("C", "c", 2)}, {"B", "C", "A"}},
  };
  for (const auto& c : casos)
    EXPECT_EQ(ids(execucoesAgrupadasParaConversa(c.mensagens, "c", false)), c.agrupadas) << c.nome;
  EXPECT_TRUE(execucoesAgrupadasParaConversa(casos[0].mensagens, "  ", false).empty());
}

TEST(TarefasDoPainel, OnlyAStreamingMessageInAnActiveStageIsCurrent) {
  Message record = execucao("A", "c", 10, {}, "executando", "completed");
  record.execucao->atualizadaEm = 99;
  const std::vector<Message> m = {record, execucao("B", "c", 20, {}, "executando", "streaming"),
                                  execucao("C", "c", 30, {}, "concluida", "streaming")};
  EXPECT_EQ(ids(execucoesAtuaisParaConversa(m, "c", false)), std::vector<std::string>{"B"});
  EXPECT_EQ(momentoDaExecucao(record), 99) << "the record's update time comes before the message's";
  EXPECT_EQ(ids(execucoesAgrupadasParaConversa(m, "c", false)), (std::vector<std::string>{"A", "C", "B"}));
}

Message mensagem(std::string id, std::string role, std::int64_t criada, std::string texto = {},
                 std::string status = "completed") {
  std::vector<ContentPart> partes;
  if (!texto.empty()) partes.push_back(ContentPart::text(texto));
  Message m(std::move(id), "c", std::move(role), std::move(partes), criada, criada + 1);
  m.status = std::move(status);
  return m;
}

AcaoDaIa acao(std::string rotulo, bool ok) {
  AcaoDaIa::Campos c;
  c.rotulo = std::move(rotulo);
  c.ok = ok;
  return AcaoDaIa(std::move(c));
}

TEST(TarefasDoPainel, OlderAnswersWithActionsBecomeHistoryEntries) {
  Message pedido = mensagem("u1", "user", 1, "arrume o build");
  Message imagem("u2", "c", "user", {ContentPart::image("image/png", "/x.png")}, 2, 2);
  Message ok = mensagem("a1", "assistant", 3);
  ok.acoes = {acao("ler", true), acao("ler", true), acao("rodar", true)};
  Message bloqueada = mensagem("a2", "assistant", 4, {}, "blocked");
  bloqueada.acoes = {acao("ler", true)};
  Message cancelada = mensagem("a3", "assistant", 5, {}, "cancelled");
  cancelada.acoes = {acao("ler", true)};
  Message falha = mensagem("a4", "assistant", 6);
  falha.acoes = {acao("build", false), acao("teste", true)};
  Message comRegistro = execucao("a5", "c", 7);
  comRegistro.acoes = {acao("ler", true)};
  Message semAcoes = mensagem("a6", "assistant", 8);
  // Out of order on purpose: creation time orders the walk.
  const std::vector<Message> todas = {falha, cancelada, semAcoes, ok, comRegistro, imagem, bloqueada, pedido};

  const auto r = execucoesLegadasIndexadasParaConversa(todas, "c", false);
  ASSERT_EQ(ids(r),
            (std::vector<std::string>{"a4-indice-legado", "a3-indice-legado", "a2-indice-legado", "a1-indice-legado"}));
  struct Caso {
    std::size_t i;
    const char* etapa;
    std::vector<std::string> evidencias, pendencias;
  };
  const Caso casos[] = {{3, "concluida", {"ler", "rodar"}, {}},
                        {2, "bloqueada", {"ler"}, {}},
                        {1, "falhou", {"ler"}, {}},
                        {0, "falhou", {"teste"}, {"build"}}};
  for (const auto& c : casos) {
    ASSERT_TRUE(r[c.i].execucao);
    EXPECT_EQ(r[c.i].execucao->etapa, c.etapa) << r[c.i].id();
    EXPECT_EQ(r[c.i].execucao->pedido, "arrume o build") << "an image-only request sets none";
    EXPECT_EQ(r[c.i].execucao->evidencias, c.evidencias) << r[c.i].id();
    EXPECT_EQ(r[c.i].execucao->pendencias, c.pendencias) << r[c.i].id();
    EXPECT_EQ(r[c.i].execucao->atualizadaEm, r[c.i].updatedAt);
  }

  Message sozinha = mensagem("b1", "assistant", 1);
  sozinha.acoes = {acao("primeira ação", true)};
  const auto semPedido = execucoesLegadasIndexadasParaConversa({sozinha}, "c", false);
  ASSERT_EQ(semPedido.size(), 1u);
  EXPECT_EQ(semPedido[0].execucao->pedido, "primeira ação");
  EXPECT_TRUE(execucoesLegadasIndexadasParaConversa(todas, " ", false).empty());
}

} // namespace
} // namespace zerezi
