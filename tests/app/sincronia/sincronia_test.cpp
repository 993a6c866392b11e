// The pull sync of conversations against a stateful fake account.
#include <gtest/gtest.h>

#include <glib.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/sincronia_de_conversas.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "data/banco/conexao_do_banco.hpp"
#include "data/banco/db.hpp"
#include "data/banco/sqlite.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/conversation.hpp"
#include "tests/app/operacoes/apoio.hpp"
#include "tests/comum/avisos_gravados.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/conta_falsa.hpp"

using namespace std::chrono_literals;
using fakes::ConversaFalsa;
using fakes::FalhaDaConversa;

namespace {

const std::string kBaixar = "GET /zu/conversations/{id}";
const std::string kListar = "GET /zu/conversations";

// A conversation of `n` messages, updated at `quando` (s).
ConversaFalsa conversa(const std::string& id, std::int64_t quando, int n = 2, std::int64_t revisao = 1) {
  ConversaFalsa c;
  c.id = id;
  c.title = "Conversa " + id;
  c.createdAt = quando - 100;
  c.updatedAt = quando;
  c.revision = revisao;
  for (int i = 0; i < n; ++i) {
    c.mensagens.push_back({"m" + std::to_string(i), i % 2 ? "assistant" : "user",
                           "fala " + std::to_string(i) + " de " + id, quando - 100 + i});
  }
  return c;
}

// The diagnostic lines of the sync, captured while alive.
struct Diagnostico {
  std::vector<std::string> linhas;
  guint tratador;
  Diagnostico() {
    tratador = g_log_set_handler(nullptr, G_LOG_LEVEL_MESSAGE, [](const gchar*, GLogLevelFlags, const gchar* m,
                                                                   gpointer d) {
      static_cast<Diagnostico*>(d)->linhas.emplace_back(m);
    }, this);
  }
  ~Diagnostico() { g_log_remove_handler(nullptr, tratador); }
  bool contem(const std::string& trecho) const {
    for (const auto& l : linhas) {
      if (l.find(trecho) != std::string::npos) return true;
    }
    return false;
  }
};

class SincroniaTest : public teste::ComServico {
protected:
  void SetUp() override {
    ComServico::SetUp();
    entrarNaConta();
    sincroniaDeConversas(*estado).limiteDosPedidos = 500ms; // a reply cut in the middle ends here, not after 20 s
  }

  int sincronizar(int paginas = 6) { return base::rodar(sincroniaDeConversas(*estado).sincronizar(paginas)); }

  std::optional<zerezi::Conversation> localDe(const std::string& idRemoto) {
    return base::rodar(db->byRemoteId(idRemoto));
  }
  std::size_t mensagensDe(const std::string& idRemoto) {
    auto c = localDe(idRemoto);
    return c ? base::rodar(db->listMessages(c->id())).size() : 0;
  }
  void gravarUltimoSync(std::int64_t ms) { base::rodar(store->setLastSync(ms)); }

  // Every write of a conversation with this local id fails in the database.
  // Writes of the local copy of server conversation `idRemoto` fail.
  void quebrarGravacaoDe(const std::string& idRemoto) {
    auto conexao = base::rodar(db->db());
    base::rodar(conexao->executar([idRemoto](zerezi::sqlite::Conexao& c) {
      c.executar("CREATE TRIGGER quebra_i BEFORE INSERT ON conversations WHEN NEW.remote_id = '" + idRemoto +
                 "' BEGIN SELECT RAISE(ABORT, 'disco cheio'); END;"
                 "CREATE TRIGGER quebra_u BEFORE UPDATE ON conversations WHEN NEW.remote_id = '" + idRemoto +
                 "' BEGIN SELECT RAISE(ABORT, 'disco cheio'); END;");
    }));
  }
  void consertarGravacao() {
    auto conexao = base::rodar(db->db());
    base::rodar(conexao->executar([](zerezi::sqlite::Conexao& c) {
      c.executar("DROP TRIGGER quebra_i; DROP TRIGGER quebra_u;");
    }));
  }

  fakes::ContaFalsa conta{servico};
};

TEST_F(SincroniaTest, AFirstRunWalksEveryPageWritesEachConversationWholeAndRecordsTheCleanRun) {
  for (int i = 0; i < 120; ++i) conta.guardar(conversa("s" + std::to_string(i), 1'700'000'000 + i, 3));
  const std::int64_t antes = zerezi::NucleoDoEstado::nowMs();

  EXPECT_EQ(sincronizar(), 120);
  EXPECT_EQ(conta.pedidosA(kListar), 3) << "50 + 50 + 20, the cursor followed";
  EXPECT_EQ(conta.pedidosA(kBaixar), 120);
  EXPECT_EQ(sincroniaDeConversas(*estado).paginasConferidas, 3);
  EXPECT_EQ(sincroniaDeConversas(*estado).paginasDaSync, 6);
  EXPECT_EQ(sincroniaDeConversas(*estado).conversasBaixadas, 120);
  EXPECT_EQ(mensagensDe("s0"), 3u);
  EXPECT_EQ(mensagensDe("s119"), 3u);
  EXPECT_GE(store->lastSync(), antes);
  EXPECT_FALSE(sincronizacaoDaConta(*estado).sincronizando);
  EXPECT_FALSE(sincronizacaoDaConta(*estado).erroDeSync);
  EXPECT_EQ(sincronizacaoDaConta(*estado)._timerDaNovaSync, 0u);
}

TEST_F(SincroniaTest, ThePageCountAndTheLastCleanRunBoundTheWalk) {
  for (int i = 0; i < 120; ++i) conta.guardar(conversa("s" + std::to_string(i), 1'700'000'000 + i));
  struct Caso {
    int paginas;
    std::int64_t ultimoSync;
    int listas;
  } casos[] = {
      {1, 0, 1},                           // whatever has_more says
      {2, 0, 2},
      {6, (1'700'000'000LL + 70) * 1000, 1}, // the first page's oldest (70) equals the last run: stop after it
      {6, (1'700'000'000LL + 69) * 1000 + 999, 2}, // 69.999 s is still older than 70
      {6, (1'700'000'000LL + 20) * 1000, 2},
  };
  for (const auto& c : casos) {
    conta.esquecerPedidos();
    gravarUltimoSync(c.ultimoSync);
    sincronizar(c.paginas);
    EXPECT_EQ(conta.pedidosA(kListar), c.listas) << c.paginas << " " << c.ultimoSync;
  }
}

TEST_F(SincroniaTest, OnlyConversationsWithMessagesAndANewerRevisionAreDownloaded) {
  conta.guardar(conversa("vazia", 1'700'000'300, 0));
  conta.guardar(conversa("igual", 1'700'000'200, 2, 4));
  conta.guardar(conversa("nova", 1'700'000'100, 2, 7));
  EXPECT_EQ(sincronizar(), 2);
  EXPECT_FALSE(localDe("vazia"));

  conta.guardar(conversa("nova", 1'700'000'400, 3, 8));
  conta.esquecerPedidos();
  gravarUltimoSync(0);
  EXPECT_EQ(sincronizar(), 1);
  EXPECT_EQ(conta.baixadas(), std::vector<std::string>{"nova"})
      << "the empty one is never fetched; the one at its local revision is not fetched again";
  EXPECT_EQ(mensagensDe("nova"), 3u);
  EXPECT_EQ(localDe("nova")->revision, 8);
}

TEST_F(SincroniaTest, AConversationTheServiceNoLongerHasIsMarkedMissingAndNotCounted) {
  conta.guardar(conversa("some", 1'700'000'200));
  conta.guardar(conversa("fica", 1'700'000'100));
  conta.falharAoBaixar("some", FalhaDaConversa::ausente);
  EXPECT_EQ(sincronizar(), 1);
  EXPECT_TRUE(sincronizacaoDaConta(*estado).remotaAusenteNoServidor("some"));
  EXPECT_FALSE(sincronizacaoDaConta(*estado).erroDeSync) << "a 404 is not a failure";
  EXPECT_GT(store->lastSync(), 0);

  // Listed again: it exists after all.
  conta.falharAoBaixar("some", FalhaDaConversa::nenhuma);
  gravarUltimoSync(0);
  EXPECT_EQ(sincronizar(), 1) << "the other one is current";
  EXPECT_FALSE(sincronizacaoDaConta(*estado).remotaAusenteNoServidor("some"));
  EXPECT_TRUE(localDe("some"));
}

TEST_F(SincroniaTest, ADownloadThatFailsKeepsTheLastRunAndSchedulesARetryWhileTheRestIsWrittenWhole) {
  for (int i = 0; i < 8; ++i) conta.guardar(conversa("s" + std::to_string(i), 1'700'000'000 + i, 4));
  conta.falharAoBaixar("s5", FalhaDaConversa::respostaCortada);
  conta.falharAoBaixar("s2", FalhaDaConversa::erroDoServidor);
  gravarUltimoSync(1234);
  Diagnostico diag;

  EXPECT_EQ(sincronizar(), 6);
  for (const char* id : {"s0", "s1", "s3", "s4", "s6", "s7"}) EXPECT_EQ(mensagensDe(id), 4u) << id;
  EXPECT_FALSE(localDe("s5"));
  EXPECT_FALSE(localDe("s2"));
  EXPECT_EQ(store->lastSync(), 1234);
  EXPECT_EQ(sincronizacaoDaConta(*estado).erroDeSync, "Algumas conversas não responderam e serão tentadas de novo.");
  EXPECT_NE(sincronizacaoDaConta(*estado)._timerDaNovaSync, 0u);
  EXPECT_EQ(sincroniaDeConversas(*estado)._esperaDaNovaSync, 10s);
  EXPECT_TRUE(diag.contem("[sync] nao baixei s5: "));
  EXPECT_TRUE(diag.contem("[sync] nao baixei s2: "));

  // The same pages are walked again and the two come in.
  conta.falharAoBaixar("s5", FalhaDaConversa::nenhuma);
  conta.falharAoBaixar("s2", FalhaDaConversa::nenhuma);
  conta.esquecerPedidos();
  EXPECT_EQ(sincronizar(), 2);
  EXPECT_EQ(conta.pedidosA(kBaixar), 2);
  EXPECT_GT(store->lastSync(), 1234);
  EXPECT_FALSE(sincronizacaoDaConta(*estado).erroDeSync);
  EXPECT_EQ(sincronizacaoDaConta(*estado)._tentativasDeSync, 0);
  EXPECT_EQ(sincronizacaoDaConta(*estado)._timerDaNovaSync, 0u);
}

TEST_F(SincroniaTest, AConversationThatCouldNotBeWrittenIsFetchedAgainOnTheNextRun) {
  auto c = conversa("quebra", 1'700'000'200);
  c.clientId = "local-quebra";
  conta.guardar(c);
  conta.guardar(conversa("boa", 1'700'000'100));
  gravarUltimoSync(1234);
  quebrarGravacaoDe("quebra");
  Diagnostico diag;

  EXPECT_EQ(sincronizar(), 1) << "the run goes on past the failed write";
  EXPECT_TRUE(localDe("boa"));
  EXPECT_TRUE(diag.contem("[sync] nao gravei quebra: "));
  EXPECT_EQ(store->lastSync(), 1234) << "a pass that lost a write is not clean";
  EXPECT_NE(sincronizacaoDaConta(*estado)._timerDaNovaSync, 0u);

  consertarGravacao();
  conta.esquecerPedidos();
  EXPECT_EQ(sincronizar(), 1);
  EXPECT_EQ(conta.baixadas(), std::vector<std::string>{"quebra"});
  EXPECT_TRUE(localDe("quebra"));
  EXPECT_GT(store->lastSync(), 1234);
}

TEST_F(SincroniaTest, AFailedRunKeepsWhatWasWrittenAndRetries) {
  for (int i = 0; i < 60; ++i) conta.guardar(conversa("s" + std::to_string(i), 1'700'000'000 + i));
  // The second page fails as a whole.
  servico.responder("GET", "/zu/conversations", [&](const fakes::PedidoAoServico& p) {
    if (p.consulta.find("cursor=") != std::string::npos) return responde(500, {{"error", {{"message", "caiu"}}}});
    return fakes::RespostaDoServico{200, [&] {
      nlohmann::json lista = nlohmann::json::array();
      for (int i = 59; i >= 10; --i) lista.push_back(fakes::comoJson(*conta.conversa("s" + std::to_string(i)), false));
      return nlohmann::json{{"data", lista}, {"has_more", true}, {"next_cursor", "x"}}.dump();
    }()};
  });
  Diagnostico diag;
  EXPECT_EQ(sincronizar(), 50);
  EXPECT_TRUE(localDe("s59"));
  EXPECT_TRUE(sincronizacaoDaConta(*estado).erroDeSync);
  EXPECT_NE(sincronizacaoDaConta(*estado)._timerDaNovaSync, 0u);
  EXPECT_EQ(store->lastSync(), 0);
  EXPECT_FALSE(sincronizacaoDaConta(*estado).sincronizando);
  EXPECT_TRUE(diag.contem("[sync] falhou (127.0.0.1): "));
}

TEST_F(SincroniaTest, WithoutASyncProviderNothingRunsAndNothingIsScheduled) {
  provedoresEMotores(*estado).providers.clear();
  EXPECT_EQ(sincronizar(), 0);
  EXPECT_EQ(sincronizacaoDaConta(*estado).erroDeSync, "Nenhum provedor com sincronização ativa.");
  EXPECT_TRUE(servico.pedidos().empty());
  sincroniaDeConversas(*estado)._agendarNovaSync();
  EXPECT_EQ(sincronizacaoDaConta(*estado)._timerDaNovaSync, 0u);
  EXPECT_EQ(sincronizacaoDaConta(*estado)._tentativasDeSync, 0);
}

TEST_F(SincroniaTest, ACallDuringARunReturnsZeroAndChangesNothing) {
  conta.guardar(conversa("s1", 1'700'000'000));
  servico.responder("GET", "/zu/espaco", fakes::RespostaDoServico{200, "{}", {}, 100ms});
  int primeira = -1;
  auto rodar = [&]() -> base::Tarefa<void> { primeira = co_await sincroniaDeConversas(*estado).sincronizar(); };
  base::disparar(rodar(), "primeira");
  ASSERT_TRUE(sincronizacaoDaConta(*estado).sincronizando);
  EXPECT_EQ(sincronizar(), 0);
  EXPECT_TRUE(sincronizacaoDaConta(*estado).sincronizando);
  ASSERT_TRUE(teste::esperarAte([&] { return primeira >= 0; }));
  EXPECT_EQ(conta.pedidosA(kListar), 1);
}

TEST_F(SincroniaTest, RetriesWaitLongerEachTimeUntilFiveMinutesAndACleanRunForgetsThem) {
  const std::chrono::milliseconds esperadas[] = {10s, 30s, 60s, 120s, 300s, 300s, 300s};
  for (auto e : esperadas) {
    sincroniaDeConversas(*estado)._agendarNovaSync();
    EXPECT_EQ(sincroniaDeConversas(*estado)._esperaDaNovaSync, e);
    EXPECT_NE(sincronizacaoDaConta(*estado)._timerDaNovaSync, 0u);
  }
  EXPECT_EQ(sincronizacaoDaConta(*estado)._tentativasDeSync, 7);
  sincronizacaoDaConta(*estado).erroDeSync = "x";
  sincroniaDeConversas(*estado)._syncDeuCerto();
  EXPECT_EQ(sincronizacaoDaConta(*estado)._tentativasDeSync, 0);
  EXPECT_EQ(sincronizacaoDaConta(*estado)._timerDaNovaSync, 0u);
  EXPECT_FALSE(sincronizacaoDaConta(*estado).erroDeSync);
  sincroniaDeConversas(*estado)._agendarNovaSync();
  EXPECT_EQ(sincroniaDeConversas(*estado)._esperaDaNovaSync, 10s);
  sincroniaDeConversas(*estado)._syncDeuCerto();
}

TEST_F(SincroniaTest, TheRetryRunsOnlyForTheSameProviderAndNeverOverARun) {
  conta.guardar(conversa("s1", 1'700'000'000));
  sincroniaDeConversas(*estado).esperasDaNovaSync.fill(5ms);
  struct Caso {
    const char* nome;
    std::function<void()> mudar;
    std::function<void()> desfazer;
    int listas;
  } casos[] = {
      {"same provider", [] {}, [] {}, 1},
      {"provider gone", [&] { provedoresEMotores(*estado).providers.clear(); }, [&] { entrarNaConta(); }, 0},
      {"another provider",
       [&] {
         provedoresEMotores(*estado).providers.clear();
         zerezi::ProviderProfile p("outra-conta");
         p.baseUrl = servico.endereco();
         p.ziVidu = true;
         provedoresEMotores(*estado).providers.push_back(p);
       },
       [&] {
         provedoresEMotores(*estado).providers.clear();
         entrarNaConta();
       },
       0},
      {"a run in progress", [&] { sincronizacaoDaConta(*estado).sincronizando = true; },
       [&] { sincronizacaoDaConta(*estado).sincronizando = false; }, 0},
  };
  for (const auto& c : casos) {
    conta.esquecerPedidos();
    sincroniaDeConversas(*estado)._agendarNovaSync();
    c.mudar();
    teste::girar(40ms);
    EXPECT_EQ(sincronizacaoDaConta(*estado)._timerDaNovaSync, 0u) << c.nome;
    c.desfazer();
    ASSERT_TRUE(teste::esperarAte([&] { return !sincronizacaoDaConta(*estado).sincronizando; }));
    EXPECT_EQ(conta.pedidosA(kListar), c.listas) << c.nome;
  }
  EXPECT_EQ(sincroniaDeConversas(*estado).paginasDaSync, 2) << "the retry asks for two pages";
}

TEST_F(SincroniaTest, ReturningToTheForegroundRetriesOnlyWithAPendingNotice) {
  conta.guardar(conversa("s1", 1'700'000'000));
  sincroniaDeConversas(*estado).tentarSyncPendenteAoVoltar();
  teste::girar(20ms);
  EXPECT_EQ(conta.pedidosA(kListar), 0);

  sincronizacaoDaConta(*estado).erroDeSync = "Algumas conversas não responderam e serão tentadas de novo.";
  sincroniaDeConversas(*estado)._agendarNovaSync();
  sincroniaDeConversas(*estado).tentarSyncPendenteAoVoltar();
  EXPECT_EQ(sincronizacaoDaConta(*estado)._timerDaNovaSync, 0u) << "the pending retry is replaced by the run";
  ASSERT_TRUE(
      teste::esperarAte([&] { return conta.pedidosA(kListar) == 1 && !sincronizacaoDaConta(*estado).sincronizando; }));
  EXPECT_EQ(sincroniaDeConversas(*estado).paginasDaSync, 2);
  EXPECT_TRUE(localDe("s1"));
  EXPECT_FALSE(sincronizacaoDaConta(*estado).erroDeSync);
}

TEST_F(SincroniaTest, DeletionsAndTombstonesHoldAcrossResyncs) {
  // One deleted on the service, one deleted here whose copy the service still lists.
  auto ida = gravarRemota("apagada lá", "srv-ida", 3);
  conta.apagar("srv-ida", 1'700'000'500);
  conta.guardar(conversa("srv-aqui", 1'700'000'200));
  base::rodar(sincronizacaoDaConta(*estado)._guardarLapides("", "srv-aqui"));
  conta.guardar(conversa("viva", 1'700'000'100));

  EXPECT_EQ(sincronizar(), 1);
  EXPECT_FALSE(base::rodar(db->getConversation(ida.id())));
  for (int volta = 0; volta < 2; ++volta) {
    gravarUltimoSync(0);
    conta.esquecerPedidos();
    EXPECT_EQ(sincronizar(), 0) << volta;
    EXPECT_TRUE(conta.baixadas().empty()) << volta;
    EXPECT_FALSE(localDe("srv-ida"));
    EXPECT_FALSE(localDe("srv-aqui"));
    EXPECT_TRUE(sincronizacaoDaConta(*estado)._idRemotoFoiApagado("srv-ida"));
  }
}

TEST_F(SincroniaTest, WorkspaceFolderConversationsMissingHereAreFetchedById) {
  conta.guardar(conversa("p-cheia", 1'600'000'000, 2));
  conta.guardar(conversa("p-vazia", 1'600'000'000, 0));
  // The account's workspace places them in a folder.
  conta.espaco = {{"pastas", {"Pasta"}},
                  {"chats",
                   {{"p-cheia", {{"pasta", "Pasta"}, {"em", 1}}},
                    {"p-vazia", {{"pasta", "Pasta"}, {"em", 1}}},
                    {"p-sumiu", {{"pasta", "Pasta"}, {"em", 1}}},
                    {"p-solta", {{"pasta", ""}, {"em", 1}}}}},
                  {"revisao", 1}};
  // Keep them off the list so only the folder step can bring them.
  servico.responder("GET", "/zu/conversations",
                    fakes::RespostaDoServico{200, R"({"data":[],"has_more":false,"next_cursor":null})"});

  EXPECT_EQ(sincronizar(), 1);
  EXPECT_EQ(mensagensDe("p-cheia"), 2u);
  EXPECT_FALSE(localDe("p-vazia")) << "nothing to write";
  EXPECT_TRUE(sincronizacaoDaConta(*estado).remotaAusenteNoServidor("p-sumiu"));
  auto baixadas = conta.baixadas();
  std::sort(baixadas.begin(), baixadas.end());
  EXPECT_EQ(baixadas, (std::vector<std::string>{"p-cheia", "p-sumiu", "p-vazia"}));

  conta.esquecerPedidos();
  sincronizar();
  baixadas = conta.baixadas();
  EXPECT_EQ(std::count(baixadas.begin(), baixadas.end(), "p-sumiu"), 0) << "the missing one is not asked for again";
  EXPECT_EQ(std::count(baixadas.begin(), baixadas.end(), "p-vazia"), 1);
}

// Notices raised through a recording stand-in for the notification plug-in.
class AvisosDaSincronia : public SincroniaTest {
protected:
  void SetUp() override {
    SincroniaTest::SetUp();
    ASSERT_TRUE(gravados.iniciar());
  }
  void TearDown() override {
    gravados.parar();
    SincroniaTest::TearDown();
  }

  teste::AvisosGravados gravados;
  std::vector<teste::AvisosGravados::Aviso>& avisos = gravados.avisos;
};

TEST_F(AvisosDaSincronia, OnlyANewConversationArrivingInTheBackgroundRaisesANotice) {
  auto nova = conversa("srv-nova", 1'700'000'300);
  nova.title = "  Receita de bolo  ";
  nova.mensagens.back().content = "  Use três ovos.\n";
  conta.guardar(nova);
  auto sua = conversa("srv-sua", 1'700'000'200);
  sua.clientId = "local-sua"; // the service knows a local id: it came from a device
  conta.guardar(sua);
  auto semTitulo = conversa("srv-sem-titulo", 1'700'000'100);
  semTitulo.title = " ";
  conta.guardar(semTitulo);
  conta.guardar(conversa("srv-branca", 1'700'000'050));
  auto branca = *conta.conversa("srv-branca");
  branca.mensagens.back().content = "   ";
  conta.guardar(branca);

  nucleo(*estado).emPrimeiroPlano = false;
  EXPECT_EQ(sincronizar(), 4);
  ASSERT_TRUE(teste::esperarAte([&] { return avisos.size() == 2; }));
  teste::girar(20ms);
  ASSERT_EQ(avisos.size(), 2u) << "no notice for the linked one nor for a blank text";
  EXPECT_EQ(avisos[0].titulo, "Receita de bolo");
  EXPECT_EQ(avisos[0].corpo, "Use três ovos.");
  EXPECT_EQ(avisos[0].id, zerezi::idDoAvisoDaConversa("srv-nova"));
  EXPECT_EQ(avisos[1].titulo, "Nova conversa da ZU");

  // In the foreground a new one raises nothing.
  conta.guardar(conversa("srv-outra", 1'700'000'400));
  nucleo(*estado).emPrimeiroPlano = true;
  EXPECT_EQ(sincronizar(), 1);
  teste::girar(20ms);
  EXPECT_EQ(avisos.size(), 2u);
}

} // namespace
