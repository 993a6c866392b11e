// The cloud terminal against the fake account service's WebSocket on loopback.
#include "core/terminal/nuvem_terminal.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/terminal/emulador.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/servico_de_conta.hpp"

namespace zerezi {
namespace {

using namespace std::chrono_literals;
using fakes::ServicoDeConta;

constexpr const char* kAutenticacao = R"({"api_key":"chave-1","conexao_id":"c-1"})";

std::string telaDe(NuvemTerminal& n) {
  std::string r;
  for (const auto& l : n.emulador().ultimasLinhas(50)) r += l + "\n";
  return r;
}

TEST(NuvemTerminalEndereco, KeepsOnlySchemeHostAndExplicitPortOfTheBase) {
  struct Caso {
    const char* base;
    const char* esperado;
  };
  const Caso casos[] = {
      {"https://conta.exemplo:8443/api/v2?x=1", "wss://conta.exemplo:8443/ssh-nuvem/ws"},
      {"http://conta.exemplo", "ws://conta.exemplo/ssh-nuvem/ws"},
      {"  https://conta.exemplo/  ", "wss://conta.exemplo/ssh-nuvem/ws"},
      {"http://127.0.0.1:9000/zu/", "ws://127.0.0.1:9000/ssh-nuvem/ws"},
      {"http://[::1]:7000", "ws://[::1]:7000/ssh-nuvem/ws"},
  };
  for (const auto& c : casos) EXPECT_EQ(NuvemTerminal("k", c.base, "id")._wsUri(), c.esperado) << c.base;
  EXPECT_THROW(NuvemTerminal("k", "sem esquema", "id")._wsUri(), std::invalid_argument);
}

TEST(NuvemTerminalEspera, GrowsByTwoSecondsUpToTwelve) {
  std::vector<long> esperas;
  for (int n = 0; n <= 8; ++n) esperas.push_back(static_cast<long>(NuvemTerminal::esperaParaReconectar(n).count()));
  EXPECT_EQ(esperas, (std::vector<long>{2000, 2000, 4000, 6000, 8000, 10000, 12000, 12000, 12000}));
}

class NuvemTerminalTest : public ::testing::Test {
protected:
  NuvemTerminalTest() {
    servico.abrirTerminalDaNuvem();
    // Each pause is noted, and taken at once.
    nuvem.esperaDaReconexao = [this](int n) {
      esperas.push_back(n);
      return 1ms;
    };
    nuvem.adicionarOuvinte([this] { estados.push_back(nuvem.estado()); });
  }
  ~NuvemTerminalTest() override { nuvem.dispose(); }

  std::vector<std::string> quadrosDa(int conexao) const {
    std::vector<std::string> r;
    for (const auto& q : servico.quadrosDoTerminalDaNuvem())
      if (q.conexao == conexao) r.push_back(q.texto);
    return r;
  }
  // Attached: the socket is open and the server has the authentication.
  void anexar() {
    base::disparar(nuvem.conectar(), "anexar no teste");
    ASSERT_TRUE(teste::esperarAte([&] { return !quadrosDa(servico.conexoesDoTerminalDaNuvem()).empty(); }));
  }
  void chegar(const std::string& quadro, std::function<bool()> pronto) {
    servico.enviarAoTerminalDaNuvem(quadro);
    ASSERT_TRUE(teste::esperarAte(std::move(pronto))) << quadro;
  }

  ServicoDeConta servico;
  NuvemTerminal nuvem{"chave-1", servico.endereco(), "c-1"};
  std::vector<int> esperas;
  std::vector<EstadoDaNuvem> estados;
};

TEST_F(NuvemTerminalTest, AuthenticatesFirstAndBecomesLiveOnReadyOrOutput) {
  anexar();
  EXPECT_EQ(quadrosDa(1), std::vector<std::string>{kAutenticacao});
  EXPECT_EQ(nuvem.estado(), EstadoDaNuvem::conectando);

  // Ignored: another state, frames that are no object, unknown kinds.
  for (const char* q : {R"({"tipo":"estado","estado":"iniciando"})", "[1,2]", "nada", R"({"tipo":"outro"})"})
    servico.enviarAoTerminalDaNuvem(q);
  // Output without data: live, nothing written. Then output that reaches the screen.
  chegar(R"({"tipo":"saida"})", [&] { return nuvem.estado() == EstadoDaNuvem::ligado; });
  EXPECT_EQ(telaDe(nuvem).find_first_not_of('\n'), std::string::npos);
  chegar(R"({"tipo":"saida","dados":"ola\r\nmundo $ "})",
         [&] { return telaDe(nuvem).find("mundo $") != std::string::npos; });
  EXPECT_NE(telaDe(nuvem).find("ola\nmundo $"), std::string::npos);
  EXPECT_EQ(estados, (std::vector<EstadoDaNuvem>{EstadoDaNuvem::conectando, EstadoDaNuvem::ligado}));

  // "pronto" on an attachment still waiting for output.
  NuvemTerminal outra("chave-1", servico.endereco(), "c-1");
  base::disparar(outra.conectar(), "anexar a outra");
  ASSERT_TRUE(teste::esperarAte([&] { return servico.conexoesDoTerminalDaNuvem() == 2 && !quadrosDa(2).empty(); }));
  chegar(R"({"tipo":"estado","estado":"pronto"})", [&] { return outra.estado() == EstadoDaNuvem::ligado; });
  outra.dispose();
}

TEST_F(NuvemTerminalTest, SendsTypedTextAndNewSizesOnTheOpenSocket) {
  // Before any socket: lost, not queued.
  nuvem.emulador().digitar("perdido");
  anexar();
  nuvem.emulador().digitar("ls -la\r");
  nuvem.emulador().aoRedimensionar(132, 40);
  nuvem.emulador().digitar("ção");
  ASSERT_TRUE(teste::esperarAte([&] { return quadrosDa(1).size() == 4; }));
  EXPECT_EQ(quadrosDa(1), (std::vector<std::string>{kAutenticacao, R"({"tipo":"entrada","dados":"ls -la\r"})",
                                                    R"({"tipo":"tamanho","cols":132,"rows":40})",
                                                    R"({"tipo":"entrada","dados":"ção"})"}));
}

TEST_F(NuvemTerminalTest, AnErrorFrameIsShownInRedAndOnlyTheCloseBringsARetry) {
  anexar();
  chegar(R"({"tipo":"saida","dados":"antes "})", [&] { return nuvem.estado() == EstadoDaNuvem::ligado; });
  chegar(R"({"tipo":"erro","texto":"chave recusada"})", [&] { return nuvem.estado() == EstadoDaNuvem::caido; });
  EXPECT_EQ(nuvem.erro(), "chave recusada");
  EXPECT_NE(telaDe(nuvem).find("antes \nchave recusada\n"), std::string::npos) << telaDe(nuvem);
  EXPECT_TRUE(esperas.empty());

  servico.derrubarTerminalDaNuvem();
  ASSERT_TRUE(teste::esperarAte([&] { return quadrosDa(2).size() == 1; }));
  EXPECT_EQ(esperas, std::vector<int>{1});
}

TEST_F(NuvemTerminalTest, ADroppedSocketIsOpenedAgainAndAuthenticatedFirst) {
  anexar();
  for (int queda = 1; queda <= 2; ++queda) {
    servico.derrubarTerminalDaNuvem();
    ASSERT_TRUE(teste::esperarAte([&] { return !quadrosDa(queda + 1).empty(); })) << queda;
    nuvem.emulador().digitar("x");
    ASSERT_TRUE(teste::esperarAte([&] { return quadrosDa(queda + 1).size() == 2; }));
    EXPECT_EQ(quadrosDa(queda + 1).front(), kAutenticacao);
  }
  // Every drop after a connection that opened starts the pauses again.
  EXPECT_EQ(esperas, (std::vector<int>{1, 1}));
  EXPECT_EQ(nuvem.tentativas(), 0);
  EXPECT_NE(std::find(estados.begin(), estados.end(), EstadoDaNuvem::caido), estados.end());
}

TEST_F(NuvemTerminalTest, RefusedAttemptsWaitLongerEachTimeUpToTheSixth) {
  servico.recusarTerminalDaNuvem(true);
  base::disparar(nuvem.conectar(), "anexar no teste");
  ASSERT_TRUE(teste::esperarAte([&] { return esperas.size() >= 8; }));
  EXPECT_EQ(std::vector<int>(esperas.begin(), esperas.begin() + 8), (std::vector<int>{1, 2, 3, 4, 5, 6, 6, 6}));
  EXPECT_FALSE(nuvem.erro().empty());
  EXPECT_EQ(servico.conexoesDoTerminalDaNuvem(), 0);

  servico.recusarTerminalDaNuvem(false);
  ASSERT_TRUE(teste::esperarAte([&] { return quadrosDa(1).size() == 1; }));
  EXPECT_EQ(nuvem.tentativas(), 0);
}

TEST_F(NuvemTerminalTest, DetachingClosesTheSocketAndNeverRetries) {
  anexar();
  base::rodar(nuvem.desanexar());
  EXPECT_TRUE(nuvem.desanexado());
  ASSERT_TRUE(teste::esperarAte([&] { return servico.terminaisDaNuvemAbertos() == 0; }));
  EXPECT_EQ(servico.fechadosPeloClienteDaNuvem(), std::vector<int>{1000});
  EXPECT_TRUE(esperas.empty());
  // Only the authentication went: nothing that would end the session.
  EXPECT_EQ(quadrosDa(1), std::vector<std::string>{kAutenticacao});
}

TEST_F(NuvemTerminalTest, DetachingDuringARetryPauseStartsNoAttempt) {
  servico.recusarTerminalDaNuvem(true);
  // The page closes while the first pause runs.
  nuvem.esperaDaReconexao = [this](int n) {
    esperas.push_back(n);
    base::disparar(nuvem.desanexar(), "fechar no teste");
    return 1ms;
  };
  base::disparar(nuvem.conectar(), "anexar no teste");
  ASSERT_TRUE(teste::esperarAte([&] { return !esperas.empty() && nuvem._reconexoesPendentes() == 0; }));
  EXPECT_EQ(servico.recusasDoTerminalDaNuvem(), 1);
  EXPECT_EQ(esperas, std::vector<int>{1});
}

} // namespace
} // namespace zerezi
