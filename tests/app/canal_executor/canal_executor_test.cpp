// The executor channel against the fake service's pairings: the round, the
// checks and their refusal codes, the sealed answers and their proofs, the
// guard against replayed or expired operations, and accepting a pairing.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "app/estado/familias/trabalho_em_segundo_plano.hpp"
#include "core/projetos/cache_sftp_da_conversa.hpp"
#include "core/terminal/chaves_conhecidas.hpp"
#include "core/tarefas/tarefas.hpp"
#include "core/terminal/cliente_libssh.hpp"
#include "sync/canal_executor_crypto.hpp"
#include "tests/app/canal_executor/canal_de_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/comum/projeto_no_servidor_ssh.hpp"
#include "tests/comum/servidor_ssh_de_teste.hpp"
#include "tests/fakes/sftp_falso.hpp"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using nlohmann::ordered_json;

class CanalExecutorTest : public teste::CanalDeTeste {};

TEST_F(CanalExecutorTest, ListsAndReadsALocalProjectWithSealedProvenAnswers) {
  oferecer("op-1", {{"operation", "project.list"}, {"path", ""}});
  oferecer("op-2", {{"operation", "project.read"}, {"path", "src/ola.txt"}, {"projectId", projeto.identidadeEstavel()}});
  rodada();

  EXPECT_EQ(pareamentos.consultas, 1);
  EXPECT_EQ(pareamentos.consultasRecusadas, 0);
  auto lista = respostaDe("op-1");
  ASSERT_TRUE(lista);
  EXPECT_TRUE(lista->provaConfere);
  EXPECT_EQ(lista->corpo["failed"], false);
  EXPECT_EQ(lista->resposta["ok"], true);
  EXPECT_EQ(lista->resposta["operation"], "project.list");
  ASSERT_EQ(lista->resposta["items"].size(), 2u);
  EXPECT_EQ(lista->resposta["items"][0]["name"], "src"); // folders first

  auto leitura = respostaDe("op-2");
  ASSERT_TRUE(leitura);
  EXPECT_TRUE(leitura->provaConfere);
  EXPECT_EQ(leitura->resposta["content"], "olá do canal\n");
  // The poll names this device only: its id and the minute's proof.
  const auto& poll = servico.pedidos().front();
  EXPECT_NE(poll.consulta.find("device_id=aparelho-1"), std::string::npos);
  EXPECT_NE(poll.consulta.find("bucket="), std::string::npos);
  EXPECT_NE(poll.consulta.find("proof="), std::string::npos);
}

TEST_F(CanalExecutorTest, EveryRefusalIsASealedFailureWithItsCode) {
  auto outraConta = gravarConversa("Outra conta", 1000, projeto.nome);
  outraConta.conta = "bia@x.com";
  base::rodar(db->upsertConversation(outraConta));
  auto semProjeto = gravarConversa("Sem projeto", 1000);
  auto projetoSumido = gravarConversa("Projeto sumido", 1000, "nao-existe");
  zerezi::Projeto semPasta;
  semPasta.nome = "sem-pasta";
  semPasta.caminho = raiz_ + "/pasta-que-nao-existe";
  base::rodar(zerezi::Projetos::instance().registrarSemAbrir(semPasta));
  auto naPastaSumida = gravarConversa("Pasta sumida", 1000, "sem-pasta");
  zerezi::Projeto alheio;
  alheio.nome = "alheio";
  alheio.onde = zerezi::OndeMora::ssh;
  alheio.host = "10.0.0.9";
  alheio.usuario = "ana";
  alheio.caminho = "/srv/alheio";
  alheio.dono = "outro-computador";
  base::rodar(zerezi::Projetos::instance().registrarSemAbrir(alheio));
  auto noAlheio = gravarConversa("Alheio", 1000, "alheio");
  zerezi::Projeto remoto = alheio;
  remoto.nome = "remoto";
  remoto.host = "10.0.0.10";
  remoto.dono = "";
  base::rodar(zerezi::Projetos::instance().registrarSemAbrir(remoto));
  auto noRemoto = gravarConversa("Remoto", 1000, "remoto");

  struct Caso {
    const char* id;
    ordered_json payload;
    std::string conversa;
    const char* codigo;
    json extras = json::object();
  };
  const ordered_json leitura = {{"operation", "project.read"}, {"path", "src/ola.txt"}};
  const std::vector<Caso> casos = {
      {"desconhecida", {{"operation", "system.shutdown"}}, conversa.id(), "operation_not_allowed"},
      {"sem-nome", {{"path", "um/caminho/qualquer"}}, conversa.id(), "operation_not_allowed"},
      {"outra-conta", leitura, outraConta.id(), "conversation_without_project"},
      {"inexistente", leitura, "conversa-que-nao-existe", "conversation_without_project"},
      {"sem-projeto", leitura, semProjeto.id(), "conversation_without_project"},
      {"projeto-sumido", leitura, projetoSumido.id(), "project_not_local"},
      {"pasta-sumida", leitura, naPastaSumida.id(), "project_not_local"},
      {"outro-projeto", {{"operation", "project.read"}, {"path", "x"}, {"projectId", alheio.identidadeEstavel()}},
       conversa.id(), "project_mismatch"},
      {"dono-alheio", leitura, noAlheio.id(), "remote_owned_by_another_device"},
      {"ssh-offline", leitura, noRemoto.id(), "remote_executor_offline"},
      {"fora-do-projeto", {{"operation", "project.read"}, {"path", "../fora.txt"}}, conversa.id(),
       "invalid_relative_path"},
      {"expirada", leitura, conversa.id(), "operation_expired", {{"expires_at", agora() - 5}}},
  };
  for (const auto& c : casos) {
    json extras = c.extras;
    extras["conversation_id"] = c.conversa;
    oferecer(c.id, c.payload, extras);
  }
  // A seal that does not open under the pairing's secret says nothing more.
  auto quebrado = zerezi::CanalExecutorCrypto::cifrar({{"operation", "project.read"}}, "outro-segredo-0123456789abcdef-x");
  pareamentos.oferecerEnvelope(kPareamento, {{"id", "selo-alheio"},
                                             {"nonce", quebrado.nonce},
                                             {"ciphertext", quebrado.ciphertext},
                                             {"conversation_id", conversa.id()}});
  rodada();

  for (const auto& c : casos) {
    auto r = respostaDe(c.id);
    ASSERT_TRUE(r) << c.id;
    EXPECT_TRUE(r->provaConfere) << c.id;
    EXPECT_EQ(r->corpo["failed"], true) << c.id;
    EXPECT_EQ(r->resposta, ordered_json({{"ok", false}, {"error", c.codigo}})) << c.id;
  }
  auto r = respostaDe("selo-alheio");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->resposta, ordered_json({{"ok", false}, {"error", "executor_failed"}}));
}

TEST_F(CanalExecutorTest, AnAnsweredOperationComingBackIsRefusedAsAReplay) {
  pareamentos.esquecerConcluidas = false;
  auto envelope = oferecer("op-1", {{"operation", "project.read"}, {"path", "src/ola.txt"}},
                           {{"expires_at", agora() + 600}});
  rodada();
  ASSERT_EQ(pareamentos.conclusoes.size(), 1u);
  EXPECT_EQ(pareamentos.conclusoes[0].resposta["ok"], true);

  // The same envelope served again, and its seal under another id.
  envelope["id"] = "op-1-copia";
  pareamentos.oferecerEnvelope(kPareamento, envelope);
  rodada();
  ASSERT_EQ(pareamentos.conclusoes.size(), 3u);
  for (std::size_t i = 1; i < 3; ++i) {
    const auto& c = pareamentos.conclusoes[i];
    EXPECT_TRUE(c.provaConfere);
    EXPECT_EQ(c.corpo["failed"], true);
    EXPECT_EQ(c.resposta, ordered_json({{"ok", false}, {"error", "operation_replayed"}})) << c.operacao;
  }
}

TEST_F(CanalExecutorTest, NoChannelNoRequestAndAnExpiredChannelIsNeitherPolledNorKept) {
  const std::string vencido = "pair-ffffffffffffffffffffffffffffffff";
  base::rodar(store->salvarCanalExecutor(vencido, kSegredo, agora()));
  rodada();
  for (const auto& p : servico.pedidos()) EXPECT_EQ(p.caminho.find(vencido), std::string::npos) << p.caminho;
  EXPECT_FALSE(base::rodar(store->lerSegredo("executor_channel_" + vencido)));
  EXPECT_EQ(pareamentos.consultas, 1);

  // Without any channel a round asks the service nothing.
  base::rodar(store->salvarCanalExecutor(kPareamento, kSegredo, agora()));
  servico.esquecerPedidos();
  rodada();
  EXPECT_TRUE(servico.pedidos().empty());
}

TEST_F(CanalExecutorTest, TicksWhileARoundIsSlowStartNoSecondRound) {
  pareamentos.atrasoDaConsulta = 4500ms;
  auto& canal = zerezi::canalDoExecutor(*estado);
  canal._iniciarCanalExecutor();
  canal._iniciarCanalExecutor(); // a second start makes no second timer
  teste::girar(4300ms);
  EXPECT_EQ(canal._rodadasDoCanal(), 1);
  ASSERT_TRUE(teste::esperarAte([&] { return pareamentos.consultas == 1; }, 3000ms));
  ASSERT_TRUE(teste::esperarAte([&] { return canal._rodadasDoCanal() == 2; }, 3000ms));
}

TEST_F(CanalExecutorTest, APairingWithoutExpiryIsKeptForEightHours) {
  const std::string novo = "pair-00000000000000000000000000000001";
  const std::string segredo = "segredo-novo-0123456789abcdef-0123456789";
  pareamentos.responderAoAceite(novo, 200, {{"state", "accepted"}});
  const auto antes = agora();
  EXPECT_TRUE(base::rodar(zerezi::trabalhoEmSegundoPlano(*estado).aceitarPareamentoExecutor(conversa.id(), novo, segredo)));
  ASSERT_EQ(pareamentos.aceites.size(), 1u);
  EXPECT_EQ(pareamentos.aceites[0], json({{"device_id", kAparelho}, {"secret", segredo}}));
  bool achou = false;
  for (const auto& c : base::rodar(store->canaisExecutor())) {
    if (c.id != novo) continue;
    achou = true;
    EXPECT_GE(c.expiraEm, antes + 8 * 3600);
    EXPECT_LE(c.expiraEm, agora() + 8 * 3600);
  }
  EXPECT_TRUE(achou);
  EXPECT_GE(zerezi::canalDoExecutor(*estado)._rodadasDoCanal(), 1);
}

TEST_F(CanalExecutorTest, AFailedPairingIsRevokedAndLogsNoSecret) {
  const std::string novo = "pair-00000000000000000000000000000002";
  // Too short to be stored: the service takes the pairing back.
  const std::string curto = "curto-mas-secreto";
  pareamentos.responderAoAceite(novo, 200, {{"state", "accepted"}, {"expires_at", agora() + 60}});
  EXPECT_FALSE(base::rodar(zerezi::trabalhoEmSegundoPlano(*estado).aceitarPareamentoExecutor(conversa.id(), novo, curto)));
  EXPECT_EQ(pareamentos.revogados, std::vector<std::string>{novo});
  // The service refusing, with a text that quotes the secret.
  const std::string outro = "pair-00000000000000000000000000000003";
  const std::string segredo = "segredo-que-nao-vaza-0123456789abcdef";
  pareamentos.responderAoAceite(outro, 500, {{"error", {{"message", "bad secret " + segredo}}}});
  EXPECT_FALSE(base::rodar(zerezi::trabalhoEmSegundoPlano(*estado).aceitarPareamentoExecutor(conversa.id(), outro, segredo)));
  // A state other than accepted is a plain no.
  pareamentos.responderAoAceite(outro, 200, {{"state", "revoked"}});
  EXPECT_FALSE(base::rodar(zerezi::trabalhoEmSegundoPlano(*estado).aceitarPareamentoExecutor(conversa.id(), outro, segredo)));

  const auto linhas = eventos("pareamento_executor_falhou");
  ASSERT_EQ(linhas.size(), 2u);
  EXPECT_EQ(linhas[0]["dados"], json({{"pareamento", novo}, {"tipo", "zerezi::ErroDeFormato"}}));
  for (const auto& l : linhas) {
    EXPECT_EQ(l["nivel"], "aviso");
    std::vector<std::string> chaves;
    for (const auto& [k, v] : l["dados"].items()) chaves.push_back(k);
    EXPECT_EQ(chaves, (std::vector<std::string>{"pareamento", "tipo"}));
  }
  for (const auto& l : eventos()) {
    EXPECT_EQ(l.dump().find(segredo), std::string::npos);
    EXPECT_EQ(l.dump().find(curto), std::string::npos);
  }
}

} // namespace


namespace {

// A project on the loopback OpenSSH server, its terminal connected.
class CanalNoSshTest : public teste::CanalDeTeste {
protected:
  void SetUp() override {
    if (auto porque = teste::ServidorSshDeTeste::indisponivel()) GTEST_SKIP() << *porque;
    CanalDeTeste::SetUp();
    g_setenv("SHELL", "/bin/sh", true);
    base::rodar(zerezi::Permissoes::instance().definir(zerezi::Capacidade::terminalSsh, zerezi::Permissao::permitir));
    servidor = std::make_unique<teste::ServidorSshDeTeste>();
    zerezi::instalarClienteLibssh();
    // A booted state of an earlier test may have left its saver behind.
    zerezi::ChavesConhecidas::instance().aoGravar = {};
    zerezi::ChavesConhecidas::instance().carregar(std::nullopt);
    zerezi::perguntaDeIdentidade() = [](zerezi::DesafioDeIdentidade) -> base::Tarefa<bool> { co_return true; };
    chave = servidor->novaChave("ed25519");
    const std::string remota = servidor->casa() + "/remoto";
    std::filesystem::create_directories(remota + "/src");
    teste::escreverArquivo(remota + "/src/main.py", "print('oi')\n");
    auto p = teste::projetoNoServidorSsh(*servidor, "remoto", chave, remota);
    base::rodar(zerezi::Projetos::instance().registrarSemAbrir(p));
    noRemoto = gravarConversa("Remoto", 1000, "remoto");
    zerezi::Terminal& t = zerezi::Terminais::instance().de(noRemoto.id());
    base::rodar(t.conectar(zerezi::Servidor{"loopback", "127.0.0.1", servidor->porta(), servidor->usuario(), chave}));
    ASSERT_TRUE(t.conectado());
    abrirReal = zerezi::CacheSftpDaConversa::instance().abrirCanal;
  }
  void TearDown() override {
    if (!servidor) return;
    zerezi::CacheSftpDaConversa::instance().abrirCanal = abrirReal;
    base::rodar(zerezi::Terminais::instance().fecharTodos());
    zerezi::perguntaDeIdentidade() = nullptr;
    servidor.reset();
    CanalDeTeste::TearDown();
  }

  std::unique_ptr<teste::ServidorSshDeTeste> servidor;
  std::string chave;
  zerezi::Conversation noRemoto{"", "", "", "", "", 0, 0};
  zerezi::CacheSftpDaConversa::AbrirCanal abrirReal;
};

TEST_F(CanalNoSshTest, ReadsThroughTheTerminalsConnectionAndGivesUpOnASlowChannel) {
  oferecer("op-1", {{"operation", "project.read"}, {"path", "src/main.py"}}, {{"conversation_id", noRemoto.id()}});
  rodada();
  auto r = respostaDe("op-1");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->resposta["content"], "print('oi')\n");

  // The SFTP channel takes longer than the channel waits for it.
  zerezi::canalDoExecutor(*estado)._prazosDoCanal.sftp = 200ms;
  auto real = abrirReal;
  zerezi::CacheSftpDaConversa::instance().abrirCanal =
      [real](zerezi::ClienteSsh& c) -> base::Tarefa<std::unique_ptr<zerezi::ClienteSftp>> {
    co_await base::esperar(800ms);
    auto abrir = real(c);
    co_return co_await std::move(abrir);
  };
  oferecer("op-2", {{"operation", "project.list"}, {"path", "src"}}, {{"conversation_id", noRemoto.id()}});
  rodada();
  auto lenta = respostaDe("op-2");
  ASSERT_TRUE(lenta);
  EXPECT_EQ(lenta->resposta, ordered_json({{"ok", false}, {"error", "remote_executor_timeout"}}));
  // The channel that arrives late is closed, and nothing breaks meanwhile.
  teste::girar(900ms);

  // A read slower than the wait: the answer is the time-out, and the
  // handler still ends on a channel that stays alive until then.
  zerezi::canalDoExecutor(*estado)._prazosDoCanal.operacao = 200ms;
  fakes::SftpFalso* lento = nullptr;
  zerezi::CacheSftpDaConversa::instance().abrirCanal =
      [&lento](zerezi::ClienteSsh&) -> base::Tarefa<std::unique_ptr<zerezi::ClienteSftp>> {
    auto f = std::make_unique<fakes::SftpFalso>();
    f->atrasoDaLeitura = 800ms;
    lento = f.get();
    co_return f;
  };
  oferecer("op-4", {{"operation", "project.read"}, {"path", "src/main.py"}}, {{"conversation_id", noRemoto.id()}});
  rodada();
  auto demorada = respostaDe("op-4");
  ASSERT_TRUE(demorada);
  EXPECT_EQ(demorada->resposta, ordered_json({{"ok", false}, {"error", "remote_executor_timeout"}}));
  ASSERT_TRUE(lento);
  EXPECT_TRUE(lento->fechado);
  teste::girar(1000ms);

  // Disconnected, the project is offline.
  base::rodar(zerezi::Terminais::instance().fecharTodos());
  oferecer("op-3", {{"operation", "project.read"}, {"path", "src/main.py"}}, {{"conversation_id", noRemoto.id()}});
  rodada();
  auto offline = respostaDe("op-3");
  ASSERT_TRUE(offline);
  EXPECT_EQ(offline->resposta, ordered_json({{"ok", false}, {"error", "remote_executor_offline"}}));
}

} // namespace

namespace {

TEST_F(CanalNoSshTest, AnAccountSwitchedDuringTheOperationLeavesItUnanswered) {
  // The person switches accounts while the SFTP channel opens.
  auto real = abrirReal;
  zerezi::CacheSftpDaConversa::instance().abrirCanal =
      [this, real](zerezi::ClienteSsh& c) -> base::Tarefa<std::unique_ptr<zerezi::ClienteSftp>> {
    co_await store->setContaLocal("bia@x.com");
    auto abrir = real(c);
    co_return co_await std::move(abrir);
  };
  oferecer("op-1", {{"operation", "project.read"}, {"path", "src/main.py"}}, {{"conversation_id", noRemoto.id()}});
  rodada();
  EXPECT_EQ(pareamentos.consultas, 1);
  EXPECT_TRUE(pareamentos.conclusoes.empty());
}

} // namespace

namespace {

// Each family of operations reaches its own handler through the seal: none
// is refused as unknown, and what a handler answers comes back as it said.
TEST_F(CanalExecutorTest, EachFamilyOfOperationsReachesItsHandler) {
  // The registry's view of the signed-in account's conversations, as start-up gives it.
  zerezi::Tarefas::instance().visivel = [this](const std::string& id) { return id == conversa.id(); };
  struct Caso {
    const char* id;
    ordered_json payload;
    std::string erro; // empty: answered ok
  };
  const std::vector<Caso> casos = {
      {"st", {{"operation", "project.status"}}, ""},
      {"tp", {{"operation", "task.pause"}, {"taskId", "nao-existe"}}, "task_not_found"},
      {"mp", {{"operation", "mission.pause"}}, "mission_not_found"},
      {"rc", {{"operation", "review.checkpoints"}}, ""},
      {"pl", {{"operation", "parallel.list"}}, ""},
      {"pe", {{"operation", "plan.execute"}}, "plan_request_invalid"},
  };
  // Parallel requests carry their expiry.
  for (const auto& c : casos) oferecer(c.id, c.payload, {{"expires_at", agora() + 600}});
  rodada();
  for (const auto& c : casos) {
    auto r = respostaDe(c.id);
    ASSERT_TRUE(r) << c.id;
    EXPECT_TRUE(r->provaConfere) << c.id;
    if (c.erro.empty()) {
      EXPECT_EQ(r->resposta["ok"], true) << c.id << ": " << r->resposta.dump();
      EXPECT_EQ(r->resposta["operation"], c.payload["operation"]) << c.id;
      EXPECT_EQ(r->corpo["failed"], false) << c.id;
    } else {
      EXPECT_EQ(r->resposta["error"], c.erro) << c.id << ": " << r->resposta.dump();
      EXPECT_EQ(r->corpo["failed"], true) << c.id;
    }
  }
  zerezi::Tarefas::instance().visivel = nullptr;
}

} // namespace
