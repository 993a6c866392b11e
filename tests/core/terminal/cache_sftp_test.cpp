// The conversation's SFTP channel: reused on the same connection and account,
// replaced when either changes, never kept when the request stopped holding,
// and every opening and closing of one conversation done in call order.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/projetos/cache_sftp_da_conversa.hpp"
#include "core/terminal/terminal.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/sftp_em_memoria.hpp"

namespace zerezi {
namespace {

class SshDoCache : public ClienteSsh {
public:
  bool aberto() const override { return true; }
  base::Tarefa<std::string> executar(std::string) override { co_return ""; }
  void fechar() override { fechouSsh = true; }
  bool fechouSsh = false;
};

// A channel that logs its close (the cache destroys it right after), so the
// test sees whether that happened before the next one was opened.
class CanalDoCache : public teste::SftpEmMemoria {
public:
  CanalDoCache(std::vector<std::string>& eventos, std::map<int, int>& fechamentos, int n)
      : eventos_(eventos), fechamentos_(fechamentos), n_(n) {}
  void fechar() override {
    ++fechamentos_[n_];
    eventos_.push_back("fechar " + std::to_string(n_));
    if (falharAoFechar) throw std::runtime_error("canal já caiu");
  }
  bool falharAoFechar = false;

private:
  std::vector<std::string>& eventos_;
  std::map<int, int>& fechamentos_;
  int n_;
};

// Holds openings until the test lets them through.
struct Portao {
  base::Cancelamento aberto;
  base::Tarefa<void> passar() {
    const auto c = aberto;
    while (!c.cancelado()) {
      try {
        co_await base::esperar(std::chrono::hours(1), c);
      } catch (const base::TarefaCancelada&) {
      }
    }
  }
};

class CacheSftp : public ::testing::Test {
protected:
  void SetUp() override {
    cache().abrirCanal = [this](ClienteSsh& ssh) -> base::Tarefa<std::unique_ptr<ClienteSftp>> {
      const int n = static_cast<int>(canais.size()) + 1;
      eventos.push_back("abrir " + std::to_string(n));
      if (portao) {
        auto p = portao;
        co_await p->passar();
      }
      if (falharAbertura) throw std::runtime_error("sem subsistema sftp");
      auto canal = std::make_unique<CanalDoCache>(eventos, fechamentos, n);
      canais.push_back(canal.get());
      abertosEm.push_back(&ssh);
      co_return canal;
    };
  }
  void TearDown() override {
    for (const char* c : {"a", "b"}) base::rodar(cache().invalidar(c));
    cache().abrirCanal = {};
  }
  static CacheSftpDaConversa& cache() { return CacheSftpDaConversa::instance(); }
  static std::function<bool()> sempre() {
    return [] { return true; };
  }

  std::vector<std::string> eventos;
  // Channels by opening order; closed ones are gone, only their count stays.
  std::vector<CanalDoCache*> canais;
  std::map<int, int> fechamentos;
  std::vector<ClienteSsh*> abertosEm;
  std::shared_ptr<Portao> portao;
  bool falharAbertura = false;
};

TEST_F(CacheSftp, TheSameConnectionAndAccountReuseOneChannelAndAChangeOfEitherClosesItBeforeOpeningAnother) {
  SshDoCache ssh1, ssh2;
  ClienteSftp* primeiro = base::rodar(cache().obter("a", &ssh1, "dono-1", sempre()));
  ASSERT_NE(primeiro, nullptr);
  EXPECT_EQ(base::rodar(cache().obter("a", &ssh1, "dono-1", sempre())), primeiro);
  ASSERT_EQ(canais.size(), 1u);

  struct Caso {
    const char* nome;
    ClienteSsh* ssh;
    const char* dono;
  };
  const Caso casos[] = {{"reconectou", &ssh2, "dono-1"}, {"outra conta", &ssh2, "dono-2"}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    const std::size_t antes = canais.size();
    eventos.clear();
    ClienteSftp* novo = base::rodar(cache().obter("a", c.ssh, c.dono, sempre()));
    ASSERT_EQ(canais.size(), antes + 1);
    EXPECT_EQ(novo, canais.back());
    EXPECT_EQ(abertosEm.back(), c.ssh);
    // The stale channel is closed first, exactly once.
    EXPECT_EQ(eventos, (std::vector<std::string>{"fechar " + std::to_string(antes), "abrir " + std::to_string(antes + 1)}));
    EXPECT_EQ(fechamentos[static_cast<int>(antes)], 1);
  }
  // Another conversation on the same connection has a channel of its own.
  EXPECT_NE(base::rodar(cache().obter("b", &ssh2, "dono-2", sempre())), canais[2]);
  EXPECT_EQ(canais.size(), 4u);

  base::rodar(cache().invalidar("a"));
  EXPECT_EQ(fechamentos[3], 1);
  // Nothing left to drop: done at once, nothing closed twice.
  base::rodar(cache().invalidar("a"));
  EXPECT_EQ(fechamentos[3], 1);
  EXPECT_EQ(fechamentos.count(4), 0u);
  // The terminal owns its connection: the cache never closes it.
  EXPECT_FALSE(ssh1.fechouSsh);
  EXPECT_FALSE(ssh2.fechouSsh);
}

TEST_F(CacheSftp, ARequestThatStopsHoldingGetsNothingAndLeavesNothingOpen) {
  SshDoCache ssh;
  // Said no before anything was opened.
  EXPECT_EQ(base::rodar(cache().obter("a", &ssh, "d", [] { return false; })), nullptr);
  EXPECT_TRUE(canais.empty());

  // Turned false while the channel was opening.
  int chamadas = 0;
  EXPECT_EQ(base::rodar(cache().obter("a", &ssh, "d", [&] { return ++chamadas < 2; })), nullptr);
  ASSERT_EQ(canais.size(), 1u);
  EXPECT_EQ(fechamentos[1], 1);

  // Threw after opening (the edit run was cancelled): closed and passed on.
  chamadas = 0;
  EXPECT_THROW(base::rodar(cache().obter("a", &ssh, "d",
                                         [&]() -> bool {
                                           if (++chamadas > 1) throw std::logic_error("cancelada");
                                           return true;
                                         })),
               std::logic_error);
  ASSERT_EQ(canais.size(), 2u);
  EXPECT_EQ(fechamentos[2], 1);

  // Turned false after a stale channel was closed: no new opening.
  ClienteSftp* guardado = base::rodar(cache().obter("a", &ssh, "d", sempre()));
  ASSERT_EQ(guardado, canais[2]);
  canais[2]->falharAoFechar = true; // a close that fails is swallowed
  chamadas = 0;
  EXPECT_EQ(base::rodar(cache().obter("a", &ssh, "outro", [&] { return ++chamadas < 2; })), nullptr);
  EXPECT_EQ(fechamentos[3], 1);
  EXPECT_EQ(canais.size(), 3u);

  // Nothing of the above was kept: the next request opens afresh.
  ClienteSftp* depois = base::rodar(cache().obter("a", &ssh, "d", sempre()));
  ASSERT_EQ(canais.size(), 4u);
  EXPECT_EQ(depois, canais[3]);
}

TEST_F(CacheSftp, AFailedOpeningReachesTheCallerKeepsNothingAndTheLineMovesOn) {
  SshDoCache ssh;
  falharAbertura = true;
  EXPECT_THROW(base::rodar(cache().obter("a", &ssh, "d", sempre())), std::runtime_error);
  falharAbertura = false;
  ClienteSftp* canal = base::rodar(cache().obter("a", &ssh, "d", sempre()));
  ASSERT_NE(canal, nullptr);
  EXPECT_EQ(canal, canais.front());
}

TEST_F(CacheSftp, OperationsOfOneConversationRunInCallOrderAndOthersDoNotWait) {
  SshDoCache ssh;
  portao = std::make_shared<Portao>();
  std::vector<std::string> fim;
  ClienteSftp* r1 = nullptr;
  ClienteSftp* r2 = nullptr;
  base::EscopoDeTarefas escopo;
  auto obter = [&](ClienteSftp** r, std::string marca) -> base::Tarefa<void> {
    *r = co_await cache().obter("a", &ssh, "d", [] { return true; });
    fim.push_back(marca);
  };
  escopo.disparar(obter(&r1, "obter 1"), "obter 1");
  escopo.disparar(obter(&r2, "obter 2"), "obter 2");
  escopo.disparar(
      [&]() -> base::Tarefa<void> {
        co_await cache().invalidar("a");
        fim.push_back("invalidar");
      }(),
      "invalidar");
  // A waiter that goes away must not stall the ones behind it.
  {
    base::EscopoDeTarefas efemero;
    efemero.disparar(cache().obter("a", &ssh, "d", [] { return true; }), "desistiu");
    teste::girar(std::chrono::milliseconds(20));
  }
  escopo.disparar(
      [&]() -> base::Tarefa<void> {
        co_await cache().invalidar("a");
        fim.push_back("invalidar 2");
      }(),
      "invalidar 2");
  ASSERT_TRUE(teste::esperarAte([&] { return eventos.size() == 1; }));
  teste::girar(std::chrono::milliseconds(20));
  // The first opening is held: nothing behind it in "a" has run.
  EXPECT_TRUE(fim.empty());
  EXPECT_EQ(eventos, std::vector<std::string>{"abrir 1"});

  // Another conversation is not held up by "a".
  bool outraPronta = false;
  escopo.disparar(
      [&]() -> base::Tarefa<void> {
        co_await cache().invalidar("b");
        outraPronta = true;
      }(),
      "invalidar b");
  EXPECT_TRUE(teste::esperarAte([&] { return outraPronta; }));
  EXPECT_TRUE(fim.empty());

  portao->aberto.cancelar();
  ASSERT_TRUE(teste::esperarAte([&] { return fim.size() == 4; }));
  EXPECT_EQ(fim, (std::vector<std::string>{"obter 1", "obter 2", "invalidar", "invalidar 2"}));
  // One opening for both: the second found the first's channel.
  ASSERT_EQ(canais.size(), 1u);
  EXPECT_EQ(r1, canais[0]);
  EXPECT_EQ(r2, canais[0]);
  EXPECT_EQ(fechamentos[1], 1);
}

} // namespace
} // namespace zerezi
