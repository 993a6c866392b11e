#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "app/estado/app_state.hpp"
#include "app/estado/familias/trabalho_em_segundo_plano.hpp"
#include "core/missoes/missoes_longas.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/projetos.hpp"
#include "core/tarefas/tarefas.hpp"
#include "data/registros/tarefa/execucao_da_tarefa.hpp"
#include "core/ferramentas/executor/catalogo_de_ferramentas.hpp"
#include "core/memoria_projeto/retomada_duravel.hpp"
#include "tests/app/turnos/apoio_turnos.hpp"
#include "tests/app/turnos/escrita_contada.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/comum/laco.hpp"

using namespace std::chrono_literals;
using nlohmann::ordered_json;
using zerezi::EstadoMissaoLonga;
using zerezi::Message;
using zerezi::MissoesLongas;
using zerezi::Tarefa;
using zerezi::Tarefas;

namespace {

constexpr const char* kSilencio =
    "Um processo ficou minutos sem nenhuma saída e foi encerrado. Revise e retome quando quiser.";

struct MissaoNoEstado : teste::TurnosTeste {
  void SetUp() override {
    TurnosTeste::SetUp();
    conversa = conversaDeCodigo("Build");
    base::rodar(zerezi::Permissoes::instance().definir(zerezi::Capacidade::terminalLocal, zerezi::Permissao::permitir));
    trabalho().intervaloDaVigiaDeEspera = 50ms;
    trabalho().esperaDaRespostaDoCiclo = 10ms;
  }
  void TearDown() override {
    for (const auto& t : Tarefas::instance().daConversa(conversa))
      if (t.ativa()) base::rodar(Tarefas::instance().parar(t.id));
    base::rodar(MissoesLongas::instance().salvamentoPendente());
    std::filesystem::remove(MissoesLongas::instance().caminhoDoArquivo());
    base::rodar(MissoesLongas::instance().carregar());
    TurnosTeste::TearDown();
  }
  zerezi::TrabalhoEmSegundoPlano& trabalho() { return trabalhoEmSegundoPlano(*estado); }
  // A mission of the conversation as a previous cycle left it.
  void missao(const std::string& estadoDaMissao, ordered_json tarefas = ordered_json::array()) {
    teste::escreverArquivo(MissoesLongas::instance().caminhoDoArquivo(),
                           ordered_json{{"versao", 2},
                                        {"missoes", {{{"id", "ml-7"}, {"conversa_id", conversa},
                                                      {"pedido", "Corrija o build"}, {"provedor_id", "p1"},
                                                      {"iniciada_em", zerezi::NucleoDoEstado::nowMs()},
                                                      {"estado", estadoDaMissao}, {"ciclo", 2},
                                                      {"ultima_mensagem_id", "m1"}, {"tarefas", std::move(tarefas)}}}},
                                        {"regressoes", ordered_json::array()}}
                               .dump());
    base::rodar(MissoesLongas::instance().carregar());
  }
  // Another conversation's running mission holds the one mission slot.
  void ocuparAVagaCom(const std::string& outra) {
    teste::escreverArquivo(MissoesLongas::instance().caminhoDoArquivo(),
                           ordered_json{{"versao", 2},
                                        {"missoes", {{{"id", "ml-1"}, {"conversa_id", outra}, {"estado", "ativa"},
                                                      {"iniciada_em", zerezi::NucleoDoEstado::nowMs()}}}},
                                        {"regressoes", ordered_json::array()}}
                               .dump());
    base::rodar(MissoesLongas::instance().carregar());
  }
  Tarefa comando(const std::string& linha, const std::string& escopo = "") {
    return base::rodar(Tarefas::instance().iniciar(linha, conversa, "Build", {.escopo = escopo}));
  }
  zerezi::MissaoLonga atual() { return *MissoesLongas::instance().daConversa(conversa); }
  // One request in which the model writes `conteudo` into `arquivo` and its
  // provider reports what the request cost.
  static fakes::RoteiroDaResposta editarCustando(const std::string& id, const std::string& arquivo,
                                                 const std::string& conteudo, int centavos) {
    const nlohmann::json args = {{"caminho", arquivo}, {"conteudo", conteudo}};
    const nlohmann::json chamada = {{"index", 0}, {"id", id}, {"type", "function"},
                                    {"function", {{"name", teste::kFerramentaDeEscrita}, {"arguments", args.dump()}}}};
    std::vector<std::string> eventos{
        nlohmann::json{{"choices", {{{"index", 0}, {"delta", {{"tool_calls", {chamada}}}}}}}}.dump(),
        nlohmann::json{{"choices", {{{"index", 0}, {"delta", nlohmann::json::object()}, {"finish_reason", "tool_calls"}}}},
                       {"usage", {{"prompt_tokens", 10}, {"completion_tokens", 5}, {"custo_centavos", centavos}}}}
            .dump()};
    return fakes::RoteiroDaResposta::emPedacos(fakes::formato::sseOpenAi(eventos, true));
  }
  // The provider's 503, whose wording names no cause.
  static fakes::RoteiroDaResposta sobrecarregado() {
    return fakes::RoteiroDaResposta::inteira(503, R"({"error":{"message":"The upstream server is overloaded right now"}})");
  }
  bool parou() {
    const auto m = MissoesLongas::instance().daConversa(conversa);
    return m && !m->emAndamento() && !ocupada(conversa);
  }
  std::string conversa;
};

// The file-writing tool counts its writes for these tests only.
struct MissaoQueEdita : MissaoNoEstado {
  void SetUp() override {
    MissaoNoEstado::SetUp();
    teste::registrarEscritaContada();
    arquivo = raiz_ + "/main.c";
  }
  void TearDown() override {
    zerezi::CatalogoDeFerramentas::instance().remover(teste::kFerramentaDeEscrita);
    MissaoNoEstado::TearDown();
  }
  std::string arquivo;
};

} // namespace

TEST(PedidoDoCiclo, AResumeKeepsTheMissionsRequestElseTheFirstTextGiven) {
  struct Caso {
    const char* missao;
    const char* turno;
    bool retomada;
    const char* ultimo;
    const char* esperado;
  };
  const Caso casos[] = {
      {"Suba o servidor", "continue", true, "x", "Suba o servidor"},
      {"  ", "continue", true, "x", "continue"},
      {"Suba o servidor", "Agora os testes", false, "x", "Agora os testes"},
      {"Suba o servidor", " ", false, "Última pergunta", "Última pergunta"},
      {"Suba o servidor", "", false, "  ", "Suba o servidor"},
  };
  for (const auto& c : casos)
    EXPECT_EQ(zerezi::pedidoParaCicloDaMissao(c.missao, c.turno, c.retomada, c.ultimo), c.esperado) << c.turno;
}

// A coding order opens a mission whose first cycle is this turn; its end
// accounts the answer and, without a proof, waits for the person.
TEST_F(MissaoNoEstado, ACodingTurnIsTheMissionsCycle) {
  provedor.responder("POST", "/v1/chat/completions", resposta({"Ajustei o Makefile."}));
  base::rodar(motorDeTurnos(*estado).sendEm(conversa, "Corrija o build do projeto"));
  ASSERT_TRUE(teste::esperarAte([&] { return linhas(conversa).size() == 2u && !ocupada(conversa); }, 10s));
  const auto m = MissoesLongas::instance().daConversa(conversa);
  ASSERT_TRUE(m) << "no mission was started";
  EXPECT_EQ(m->ciclo, 1);
  EXPECT_EQ(m->pedido, "Corrija o build do projeto");
  EXPECT_EQ(m->ultimaMensagemId, linhas(conversa)[1].id());
  EXPECT_FALSE(m->emAndamento()) << zerezi::nomeDoEstadoDaMissao(m->estado);
  EXPECT_FALSE(m->proximoPasso.empty());
}

TEST_F(MissaoNoEstado, ASilentOrVanishedTaskEndsTheWaitAndPausesTheMission) {
  const Tarefa calada = comando("sleep 30");
  missao("aguardandoTarefa", {{{"id", "t-sumiu"}, {"iniciada_em", 1}}, {{"id", calada.id}, {"iniciada_em", 1}}});
  trabalho().limiteSemSaida = 200ms;
  // Silent by the watch's first round.
  teste::girar(300ms);
  base::rodar(trabalho()._vigiarEsperaDeProcesso(conversa, "ml-7"));

  const auto m = atual();
  EXPECT_EQ(m.estado, EstadoMissaoLonga::pausada);
  EXPECT_EQ(m.proximoPasso, kSilencio);
  for (const auto& t : m.tarefas) {
    EXPECT_FALSE(t.pendente()) << t.id;
    EXPECT_EQ(t.ok, false) << t.id;
    EXPECT_EQ(t.resumo, kSilencio) << t.id;
  }
  ASSERT_TRUE(teste::esperarAte([&] { return !Tarefas::instance().porId(calada.id)->ativa(); }, 5s))
      << "the silent task was left running";
}

TEST_F(MissaoNoEstado, TheWatchLeavesATalkingTaskAloneAndRunsOncePerConversation) {
  // The monitor reads the log once at the start and not again: on a loaded
  // machine its pulse can lag past the limit, and the watch must not take
  // that lag for silence.
  struct Pulso {
    std::chrono::milliseconds antes = Tarefas::instance().intervaloDoMonitor;
    ~Pulso() { Tarefas::instance().intervaloDoMonitor = antes; }
  } pulso;
  Tarefas::instance().intervaloDoMonitor = 1h;
  const Tarefa viva = comando("while true; do echo vivo; sleep 0.05; done");
  // Talking already: a shell slow to start on a loaded machine is not silence.
  ASSERT_TRUE(teste::esperarAte(
      [&] {
        Tarefas::instance().atualizarSaida(viva.id);
        return Tarefas::instance().porId(viva.id)->ultimaSaida.has_value();
      },
      10s));
  missao("aguardandoTarefa", {{{"id", viva.id}, {"iniciada_em", 1}}});
  trabalho().limiteSemSaida = 2s;
  bool terminou = false;
  base::EscopoDeTarefas escopo;
  escopo.disparar(
      [](zerezi::TrabalhoEmSegundoPlano& t, std::string c, bool* fim) -> base::Tarefa<void> {
        auto vigia = t._vigiarEsperaDeProcesso(c, "ml-7");
        co_await std::move(vigia);
        *fim = true;
      }(trabalho(), conversa, &terminou),
      "vigia");
  // A second watch of the same conversation returns at once.
  base::rodar(trabalho()._vigiarEsperaDeProcesso(conversa, "ml-7"));
  teste::girar(2500ms);
  EXPECT_FALSE(terminou);
  EXPECT_EQ(atual().estado, EstadoMissaoLonga::aguardandoTarefa);
  // The mission moving on ends the watch.
  base::rodar(MissoesLongas::instance().pausar(conversa, "Porque sim"));
  ASSERT_TRUE(teste::esperarAte([&] { return terminou; }, 2s));
  EXPECT_TRUE(Tarefas::instance().porId(viva.id)->ativa());
}

// A failed command task that was the last the mission waited for is journaled
// in the cycle's answer, which then resumes.
TEST_F(MissaoNoEstado, TheLastTaskEndingJournalsItAndResumesTheMission) {
  Message u("u1", conversa, "user", {zerezi::ContentPart::text("Corrija o build")}, 100, 100);
  base::rodar(db->upsertMessage(u));
  Message m("m1", conversa, "assistant", {zerezi::ContentPart::text("Rodei o make.")}, 200, 200);
  m.parentId = "u1";
  m.execucao = zerezi::ExecucaoDaTarefa::fromJson(std::string(R"({"etapa":"executando","pedido":"Corrija o build"})"));
  base::rodar(db->upsertMessage(m));
  const Tarefa t = comando("echo compilando; exit 2");
  missao("aguardandoTarefa", {{{"id", t.id}, {"iniciada_em", 1}}});
  ASSERT_TRUE(teste::esperarAte([&] { return !Tarefas::instance().porId(t.id)->ativa(); }, 5s));
  provedor.responder("POST", "/v1/chat/completions", resposta({"Vi a falha do make."}));

  base::rodar(trabalho()._aoTerminarTarefaDaMissao(*Tarefas::instance().porId(t.id)));

  ASSERT_TRUE(teste::esperarAte([&] { return linhas(conversa).size() == 3u && !ocupada(conversa); }, 10s));
  const auto lidas = linhas(conversa);
  const Message& resposta1 = lidas[1];
  const std::string evidencia = "Tarefa " + t.id + " terminou com código 2.";
  ASSERT_TRUE(resposta1.execucao);
  EXPECT_NE(std::find(resposta1.execucao->evidencias.begin(), resposta1.execucao->evidencias.end(), evidencia),
            resposta1.execucao->evidencias.end());
  bool noDiario = false;
  for (const auto& e : resposta1.execucao->diario)
    noDiario = noDiario || (e.json().value("id", "") == "tarefa:" + t.id && e.json().value("estado", "") == "falhou");
  EXPECT_TRUE(noDiario);
  EXPECT_EQ(lidas[2].text(), "Vi a falha do make.");
  EXPECT_EQ(atual().ciclo, 3) << "the resume was not the mission's next cycle";
}

TEST_F(MissaoNoEstado, ATaskEndingWhileAnotherIsPendingDoesNotContinue) {
  const Tarefa t = comando("true");
  missao("aguardandoTarefa", {{{"id", t.id}, {"iniciada_em", 1}}, {{"id", "t-outra"}, {"iniciada_em", 1}}});
  ASSERT_TRUE(teste::esperarAte([&] { return !Tarefas::instance().porId(t.id)->ativa(); }, 5s));
  base::rodar(trabalho()._aoTerminarTarefaDaMissao(*Tarefas::instance().porId(t.id)));
  teste::girar(200ms);
  EXPECT_TRUE(provedor.pedidos().empty());
  EXPECT_EQ(atual().proximoPasso, "Outras tarefas duráveis ainda estão em execução.");
}

TEST_F(MissaoNoEstado, ACompletedAnswerReleasesItsOwnCommandsAndTheMissionsPendingOnes) {
  const Tarefa doTurno = comando("sleep 30", "m-turno");
  const Tarefa daMissao = comando("sleep 30");
  missao("ativa", {{{"id", daMissao.id}, {"iniciada_em", 1}}});
  auto ids = base::rodar(trabalho()._soltarProcessosEsquecidos(conversa, "m-turno", true));
  std::sort(ids.begin(), ids.end());
  std::vector<std::string> esperado{doTurno.id, daMissao.id};
  std::sort(esperado.begin(), esperado.end());
  EXPECT_EQ(ids, esperado);
  EXPECT_EQ(atual().tarefas[0].resumo, "Encerrado ao concluir a resposta final: o processo ainda rodava.");
  // An answer that did not complete leaves the mission's tasks to it.
  missao("ativa", {{{"id", daMissao.id}, {"iniciada_em", 1}}});
  EXPECT_EQ(base::rodar(trabalho()._soltarProcessosEsquecidos(conversa, "m-turno", false)),
            std::vector<std::string>{doTurno.id});
  EXPECT_TRUE(atual().tarefas[0].pendente());
}

TEST_F(MissaoNoEstado, CancellingAResumePointClosesItForGood) {
  Message m("m1", conversa, "assistant", {zerezi::ContentPart::text("Parei.")}, 200, 200);
  m.status = "blocked";
  m.execucao = zerezi::ExecucaoDaTarefa::fromJson(
      std::string(R"({"etapa":"interrompida","retomada_disponivel":true,"ponto_seguro":"p"})"));
  base::rodar(db->upsertMessage(m));
  EXPECT_TRUE(base::rodar(trabalho().cancelarRetomada(conversa, "m1")));
  const Message lida = linhas(conversa)[0];
  EXPECT_EQ(lida.status, "cancelled");
  EXPECT_EQ(lida.error.value_or(""), "Retomada cancelada pela pessoa.");
  EXPECT_EQ(lida.execucao->etapa, "cancelada");
  EXPECT_EQ(lida.execucao->pendencias, std::vector<std::string>{"Retomada cancelada pela pessoa."});
  // Nothing left to cancel the second time.
  EXPECT_FALSE(base::rodar(trabalho().cancelarRetomada(conversa, "m1")));
}

// With every mission slot taken a coding order waits in the queue, and goes
// once a mission frees its slot.
TEST_F(MissaoNoEstado, ACodingOrderWaitsForAFreeMissionSlot) {
  base::rodar(store->setMaxTarefasLongasSimultaneas(1));
  const std::string outra = conversaDeCodigo("Outra");
  base::rodar(estado->refreshConversations());
  ocuparAVagaCom(outra);
  provedor.responder("POST", "/v1/chat/completions", resposta({"Feito."}));
  base::rodar(motorDeTurnos(*estado).sendEm(conversa, "Corrija o build do projeto"));
  teste::girar(300ms);
  EXPECT_TRUE(provedor.pedidos().empty()) << "started without a mission slot";
  ASSERT_EQ(linhas(conversa).size(), 1u);
  EXPECT_EQ(linhas(conversa)[0].status, "queued");

  base::rodar(MissoesLongas::instance().pausar(outra, "Porque sim"));
  trabalho()._aoMudarMissoesLongas();
  ASSERT_TRUE(teste::esperarAte([&] { return linhas(conversa).size() == 2u && !ocupada(conversa); }, 10s));
  EXPECT_EQ(provedor.pedidos().size(), 1u);
  EXPECT_EQ(MissoesLongas::instance().daConversa(conversa)->ciclo, 1);
}

// A mission kept from before projects had ids names its project by name:
// the next cycle carries it over to the project's id and goes on, rather
// than reading it as another project.
TEST_F(MissaoNoEstado, AMissionThatNamesItsProjectByNameGoesOnUnderTheProjectsId) {
  zerezi::Projetos::instance().usar(*store);
  zerezi::Projeto projeto;
  projeto.nome = "loja";
  projeto.caminho = raiz_ + "/loja";
  std::filesystem::create_directories(projeto.caminho);
  base::rodar(zerezi::Projetos::instance().abrir(projeto));
  auto c = *base::rodar(db->getConversation(conversa));
  c.projeto = "loja";
  base::rodar(db->upsertConversation(c));
  teste::escreverArquivo(MissoesLongas::instance().caminhoDoArquivo(),
                         ordered_json{{"versao", 2},
                                      {"missoes", {{{"id", "ml-7"}, {"conversa_id", conversa},
                                                    {"pedido", "Corrija o build"}, {"estado", "ativa"},
                                                    {"iniciada_em", zerezi::NucleoDoEstado::nowMs()}, {"ciclo", 2},
                                                    {"projeto_id", "loja"}}}},
                                      {"regressoes", ordered_json::array()}}
                             .dump());
  base::rodar(MissoesLongas::instance().carregar());
  const std::string id = estado->_projetoIdDaConversa(c);
  ASSERT_NE(id, "loja");
  provedor.responder("POST", "/v1/chat/completions", resposta({"Ajustei o Makefile."}));
  base::rodar(motorDeTurnos(*estado).sendEm(conversa, "Corrija o build do projeto"));
  ASSERT_TRUE(teste::esperarAte([&] { return linhas(conversa).size() == 2u && !ocupada(conversa); }, 10s));
  const auto m = atual();
  EXPECT_EQ(m.id, "ml-7");
  EXPECT_EQ(m.ciclo, 3) << m.proximoPasso;
  EXPECT_EQ(m.projetoId, id);
  EXPECT_EQ(provedor.pedidos().size(), 1u);
}

// Another owner's queues are forgotten with who of them waited for a slot.
TEST_F(MissaoNoEstado, ForgettingTheQueuesForgetsWhoWaitedForAMissionSlot) {
  base::rodar(store->setMaxTarefasLongasSimultaneas(1));
  const std::string outra = conversaDeCodigo("Outra");
  ocuparAVagaCom(outra);
  const auto c = *base::rodar(db->getConversation(conversa));
  EXPECT_EQ(base::rodar(trabalho()._iniciarCicloDaMissao(c, "Corrija o build do projeto", false, "", {}, "m1")),
            zerezi::CicloDoTurno::semVaga);
  EXPECT_TRUE(trabalho()._aguardaVagaDeMissao(conversa));
  estado->limparFilasDaMemoria();
  EXPECT_FALSE(trabalho()._aguardaVagaDeMissao(conversa));
}

// The provider's address going silent ends a cycle that had made progress:
// the mission waits for the network, probes that address and resumes on its
// own once it answers again.
TEST_F(MissaoNoEstado, AProviderGoingSilentMakesTheMissionWaitForTheNetworkAndResumeWhenItAnswers) {
  trabalho().atrasosDaEsperaDeInfraestrutura = {100ms};
  trabalho().esperaDaSonda = 500ms;
  Message u("u1", conversa, "user", {zerezi::ContentPart::text("Corrija o build")}, 100, 100);
  base::rodar(db->upsertMessage(u));
  Message m("m2", conversa, "assistant", {zerezi::ContentPart::text("Rodei o make.")}, 200, 200);
  m.parentId = "u1";
  m.status = "failed";
  m.error = "Could not connect to " + provedor.endereco() + ": Connection refused";
  m.execucao = zerezi::ExecucaoDaTarefa::fromJson(std::string(
      R"({"etapa":"falhou","pedido":"Corrija o build","retomada_disponivel":true,"ponto_seguro":"Depois do make.",)"
      R"("diario":[{"id":"c1","assinatura":"make","rotulo":"make","estado":"concluida","ok":true,"tem_efeito":true}]})"));
  base::rodar(db->upsertMessage(m));
  missao("ativa");
  provedor.silenciar();

  base::rodar(trabalho()._depoisDoCicloDaMissao(conversa, "m2", m, 0, 1));
  const auto esperando = atual();
  ASSERT_EQ(esperando.estado, EstadoMissaoLonga::aguardandoRede) << esperando.proximoPasso;
  EXPECT_EQ(esperando.proximoPasso, "Depois do make.");
  ASSERT_EQ(esperando.falhas.size(), 1u);
  EXPECT_EQ(esperando.falhas[0].tipo, zerezi::TipoFalhaOperacional::rede);
  // Still silent: the continuation keeps probing and starts nothing.
  teste::girar(1500ms);
  EXPECT_EQ(atual().ciclo, 2);
  EXPECT_EQ(atual().estado, EstadoMissaoLonga::aguardandoRede);

  provedor.responder("POST", "/v1/chat/completions", resposta({"Retomei e terminei."}));
  provedor.voltar();
  ASSERT_TRUE(teste::esperarAte([&] { return atual().ciclo == 3 && !ocupada(conversa); }, 20s))
      << zerezi::nomeDoEstadoDaMissao(atual().estado) << ": " << atual().proximoPasso;
  ASSERT_TRUE(teste::esperarAte([&] { return linhas(conversa).back().text() == "Retomei e terminei."; }, 10s));
  EXPECT_EQ(provedor.pedidos().size(), 1u);
}

// A process killed mid-cycle leaves its mission in progress; the next start
// marks the answer interrupted and the mission resumes from it by itself.
TEST_F(MissaoNoEstado, AMissionKilledMidCycleResumesAfterTheRestart) {
  auto parado = resposta({"Comecei a corrigir."}, false);
  provedor.responderEmSequencia("POST", "/v1/chat/completions", {parado, resposta({"Retomei e terminei."})});
  // The device the mission runs on is the same one after the restart.
  base::rodar(store->setIdAparelho("aparelho-1"));
  base::rodar(store->persistido());
  // One writer per database: this state lets go of it while the child runs.
  estado.reset();
  base::rodar(db->fechar());

  const std::string marca = raiz_ + "/gravou";
  const auto fim =
      teste::turnoFilhoAteAMarca({raiz_, conversa, provedor.endereco() + "/v1", marca, "Corrija o build do projeto"});
  ASSERT_TRUE(fim.gravou);

  reabrir();
  adicionarProvedor("p1", provedor, "m1");
  base::rodar(store->setActiveProvider("p1"));
  motorDeTurnos(*estado).relogio = &relogio;
  usoDoContexto(*estado).trabalhosDeModeloAposResposta = false;
  base::rodar(MissoesLongas::instance().carregar());
  const auto antes = atual();
  EXPECT_EQ(antes.estado, EstadoMissaoLonga::ativa) << "the killed cycle's mission";
  EXPECT_EQ(antes.ciclo, 1);

  base::rodar(estado->boot());
  // The start reads the engines from the settings; the fake one comes back
  // before the resume's one-second delay is over.
  adicionarProvedor("p1", provedor, "m1");
  ASSERT_TRUE(teste::esperarAte([&] { return provedor.pedidos().size() == 2u && !ocupada(conversa); }, 20s))
      << zerezi::nomeDoEstadoDaMissao(atual().estado) << ": " << atual().proximoPasso;
  ASSERT_TRUE(teste::esperarAte([&] { return linhas(conversa).back().text() == "Retomei e terminei."; }, 10s));
  const auto depois = atual();
  EXPECT_EQ(depois.id, antes.id) << "the restart started another mission";
  EXPECT_EQ(depois.ciclo, 2);
}

// The person's stop ends a mission waiting between cycles; the engine's own
// stops of a turn leave the mission alone.
TEST_F(MissaoNoEstado, ThePersonsStopEndsAMissionEvenBetweenItsCycles) {
  missao("aguardandoRede");
  motorDeTurnos(*estado).stopEm(conversa);
  teste::girar(100ms);
  EXPECT_EQ(atual().estado, EstadoMissaoLonga::aguardandoRede);
  motorDeTurnos(*estado).stopEm(conversa, true);
  ASSERT_TRUE(teste::esperarAte([&] { return atual().estado == EstadoMissaoLonga::parada; }, 5s));
  EXPECT_EQ(atual().proximoPasso, "A pessoa interrompeu a missão.");
}

// A cycle that saved an edit and then met the provider's 503 had a safe
// point: it resumes by itself, what each failed cycle cost counts, and the
// budget ends the loop.
TEST_F(MissaoQueEdita, AFailedCycleCountsItsCostAndResumesUntilTheBudgetIsSpent) {
  base::rodar(store->setOrcamentoTarefaLongaCentavos(700));
  provedor.responderEmSequencia("POST", "/v1/chat/completions",
                                {editarCustando("c1", arquivo, "a\n", 400), sobrecarregado(),
                                 editarCustando("c2", arquivo, "b\n", 400), sobrecarregado()});
  base::rodar(motorDeTurnos(*estado).sendEm(conversa, "Corrija o build do projeto"));
  ASSERT_TRUE(teste::esperarAte([&] { return parou(); }, 20s))
      << zerezi::nomeDoEstadoDaMissao(atual().estado) << ": " << atual().proximoPasso;
  const auto m = atual();
  EXPECT_EQ(m.estado, EstadoMissaoLonga::limiteAtingido) << m.proximoPasso;
  EXPECT_EQ(m.proximoPasso, "A missão alcançou o orçamento máximo configurado.");
  EXPECT_EQ(m.custoCentavos, 800);
  EXPECT_EQ(m.ciclo, 2);
  // The first cycle's failure is kept by what the provider said it was.
  ASSERT_EQ(m.falhas.size(), 1u);
  EXPECT_EQ(m.falhas[0].codigo, "modelo_indisponivel");
  EXPECT_EQ(provedor.pedidos().size(), 4u);
  EXPECT_EQ(teste::lerArquivo(arquivo), "a\nb\n");
}

// Every cycle moves the work on and fails; the third automatic resume is
// the last the brake allows, and the mission says so.
TEST_F(MissaoQueEdita, AfterTheLastAllowedResumeTheMissionGivesTheBrakesReason) {
  std::vector<fakes::RoteiroDaResposta> roteiros;
  for (int i = 0; i < 4; ++i) {
    roteiros.push_back(editarCustando("c" + std::to_string(i), arquivo, std::to_string(i) + "\n", 0));
    roteiros.push_back(sobrecarregado());
  }
  provedor.responderEmSequencia("POST", "/v1/chat/completions", std::move(roteiros));
  base::rodar(motorDeTurnos(*estado).sendEm(conversa, "Corrija o build do projeto"));
  ASSERT_TRUE(teste::esperarAte([&] { return parou(); }, 30s))
      << zerezi::nomeDoEstadoDaMissao(atual().estado) << ": " << atual().proximoPasso;
  const auto m = atual();
  EXPECT_EQ(m.ciclo, 4);
  EXPECT_EQ(m.estado, EstadoMissaoLonga::pausada);
  EXPECT_EQ(m.proximoPasso, zerezi::retomada_duravel::kTextoDoFreio);
  EXPECT_EQ(provedor.pedidos().size(), 8u);
}
