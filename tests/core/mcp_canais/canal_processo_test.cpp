// The stdio channel against the stand-in server: the handshake and its
// fallback, what the server asks of us, the line cap, a server that dies or
// never answers, and a close that leaves no process behind.
#include <signal.h>

#include <gtest/gtest.h>

#include "core/mcp/canal_mcp_privado.hpp"
#include "tests/core/mcp_canais/apoio_canais.hpp"

namespace {

using namespace teste_mcp;
using zerezi::CanalMcp;
using zerezi::novoCanalMcp;

// The stand-in with `flags`, recording what it receives in <pasta>/r.
std::unique_ptr<CanalMcp> substitutoRegistrado(const std::string& flags, const PastaMcp& pasta) {
  return novoCanalMcp(servidorLocal("sub", comandoDoSubstituto(flags + " --registro " + aspas(pasta / "r"))));
}

TEST(CanalProcessoMcp, HandshakeSkipsABannerAndSendsTheInitializedNotification) {
  PastaMcp pasta;
  auto canal = substitutoRegistrado("--banner", pasta);
  ASSERT_EQ(abrirAteOFim(*canal), "");
  EXPECT_EQ(canal->versaoProtocolo, "2025-06-18");
  EXPECT_TRUE(canal->capabilities.json().contains("tools"));

  auto eco = chamarAteOFim(*canal, "tools/call", chamadaDeFerramenta("eco", {{"texto", "olá"}}));
  ASSERT_EQ(eco.falha, "");
  EXPECT_EQ(eco.valor["content"][0]["text"], "olá");

  const auto recebidas = linhasJson(pasta / "r");
  ASSERT_EQ(recebidas.size(), 3u);
  EXPECT_EQ(recebidas[0]["id"], 1);
  EXPECT_EQ(recebidas[0]["params"]["protocolVersion"], "2025-06-18");
  EXPECT_EQ(recebidas[0]["params"]["clientInfo"], (Json{{"name", "Chat Zerezi IA"}, {"version", "1.0"}}));
  EXPECT_EQ(recebidas[1], (Json{{"jsonrpc", "2.0"}, {"method", "notifications/initialized"}}));
  EXPECT_EQ(recebidas[2]["id"], 2);
  fecharAteOFim(*canal);
}

TEST(CanalProcessoMcp, AServerRefusingTheVersionGetsTheOlderOneOnce) {
  PastaMcp pasta;
  auto canal = substitutoRegistrado("--recusar-versao", pasta);
  ASSERT_EQ(abrirAteOFim(*canal), "");
  EXPECT_EQ(canal->versaoProtocolo, "2024-11-05");
  const auto recebidas = linhasJson(pasta / "r");
  ASSERT_GE(recebidas.size(), 2u);
  EXPECT_EQ(recebidas[0]["params"]["protocolVersion"], "2025-06-18");
  EXPECT_EQ(recebidas[1]["params"]["protocolVersion"], "2024-11-05");
  EXPECT_EQ(recebidas[1]["id"], 2);
  fecharAteOFim(*canal);
}

TEST(CanalProcessoMcp, AServerPingIsAnsweredAndOtherRequestsRefused) {
  PastaMcp pasta;
  auto canal = substitutoRegistrado("--pedir-ao-cliente", pasta);
  ASSERT_EQ(abrirAteOFim(*canal), "");
  ASSERT_TRUE(teste::esperarAte([&] { return linhasJson(pasta / "r").size() >= 4; }));
  const auto recebidas = linhasJson(pasta / "r");
  EXPECT_EQ(recebidas[2], (Json{{"jsonrpc", "2.0"}, {"id", "p1"}, {"result", Json::object()}}));
  EXPECT_EQ(recebidas[3]["id"], 77);
  EXPECT_EQ(recebidas[3]["error"]["code"], -32601);
  EXPECT_EQ(recebidas[3]["error"]["message"], "Método não suportado por este cliente: sampling/createMessage");
  fecharAteOFim(*canal);
}

TEST(CanalProcessoMcp, OneLineMayHoldFourMebibytesAndNotOneByteMore) {
  constexpr int kQuatroMb = 4 * 1024 * 1024;
  PastaMcp pasta;
  auto canal = novoCanalMcp(servidorLocal("sub", comandoDoSubstituto("", pasta / "pid")));
  ASSERT_EQ(abrirAteOFim(*canal), "");
  auto cabe = chamarAteOFim(*canal, "tools/call", chamadaDeFerramenta("grande", {{"bytes", kQuatroMb}}));
  ASSERT_EQ(cabe.falha, "");
  EXPECT_GT(cabe.valor["content"][0]["text"].get<std::string>().size(), 4000000u);

  auto passa = chamarAteOFim(*canal, "tools/call", chamadaDeFerramenta("grande", {{"bytes", kQuatroMb + 1}}));
  EXPECT_EQ(passa.falha, "Uma mensagem do servidor MCP passou de 4 MB.");
  // The channel is spent: the server is ended and later calls fail at once.
  const int grupo = pidsEm(pasta / "pid").at(0);
  EXPECT_TRUE(teste::esperarAte([&] { return !base::grupoVivo(grupo); }));
  EXPECT_EQ(chamarAteOFim(*canal, "tools/list", Json::object()).falha, passa.falha);
  fecharAteOFim(*canal);
}

TEST(CanalProcessoMcp, AServerThatExitsFailsTheCallsWaiting) {
  auto canal = novoCanalMcp(servidorLocal("sub", comandoDoSubstituto("")));
  ASSERT_EQ(abrirAteOFim(*canal), "");
  auto r = chamarAteOFim(*canal, "tools/call", chamadaDeFerramenta("morrer"));
  EXPECT_EQ(r.falha, "O processo MCP terminou com o código 3. Últimas linhas de erro do servidor:\nsubstituto: adeus");
  EXPECT_FALSE(r.expirou);
  fecharAteOFim(*canal);
}

// A dead server used to take every later call to its whole time limit.
TEST(CanalProcessoMcp, AfterTheServerDiesEveryCallFailsAtOnceAndTheOwnerHearsOnce) {
  PastaMcp pasta;
  auto canal = novoCanalMcp(servidorLocal("sub", comandoDoSubstituto("", pasta / "pid")));
  std::vector<std::string> quedas;
  canal->aoCair = [&quedas](std::string motivo) { quedas.push_back(std::move(motivo)); };
  ASSERT_EQ(abrirAteOFim(*canal), "");
  const int grupo = pidsEm(pasta / "pid").at(0);
  kill(-grupo, SIGKILL);
  ASSERT_TRUE(teste::esperarAte([&] { return !quedas.empty(); }));
  EXPECT_EQ(quedas, (std::vector<std::string>{"O processo MCP terminou pelo sinal 9."}));

  const auto antes = g_get_monotonic_time();
  for (const char* metodo : {"tools/list", "tools/call"}) {
    auto r = chamarAteOFim(*canal, metodo, chamadaDeFerramenta("eco"));
    EXPECT_EQ(r.falha, "O processo MCP terminou pelo sinal 9.");
  }
  EXPECT_LT(g_get_monotonic_time() - antes, 2 * G_USEC_PER_SEC);
  fecharAteOFim(*canal);
  EXPECT_EQ(quedas.size(), 1u);
}

// Our own close is no fall.
TEST(CanalProcessoMcp, ClosingIsNotReportedAsAFall) {
  auto canal = novoCanalMcp(servidorLocal("sub", comandoDoSubstituto("")));
  int quedas = 0;
  canal->aoCair = [&quedas](std::string) { ++quedas; };
  ASSERT_EQ(abrirAteOFim(*canal), "");
  fecharAteOFim(*canal);
  teste::girar(std::chrono::milliseconds(100));
  EXPECT_EQ(quedas, 0);
}

// What the person reads tells a missing command from one that ran and
// exited, and keeps only the last short lines of what it wrote on stderr.
TEST(CanalProcessoMcp, HowTheProcessEndedIsToldApart) {
  struct Caso {
    const char* comando;
    std::string falha;
  };
  const std::string longa(240, 'x');
  std::string oitoUltimas = "O processo MCP terminou com o código 1. Últimas linhas de erro do servidor:";
  for (int i = 43; i <= 50; ++i) oitoUltimas += "\nerro" + std::to_string(i);
  const std::vector<Caso> casos = {
      {"exec 2>/dev/null; comando_mcp_que_nao_existe",
       "O comando do servidor MCP não foi encontrado (código 127)."},
      {"exec 2>/dev/null; /dev/null", "O comando do servidor MCP não pôde ser executado (código 126)."},
      {"kill -9 $$", "O processo MCP terminou pelo sinal 9."},
      {"echo um >&2; echo >&2; printf 'dois' >&2; exit 2",
       "O processo MCP terminou com o código 2. Últimas linhas de erro do servidor:\num\ndois"},
      {"for i in $(seq 1 50); do echo erro$i >&2; done; exit 1", oitoUltimas},
      {"head -c 100000 /dev/zero | tr '\\0' x >&2; exit 1",
       "O processo MCP terminou com o código 1. Últimas linhas de erro do servidor:\n" + longa},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.comando);
    auto canal = novoCanalMcp(servidorLocal("sub", c.comando));
    EXPECT_EQ(abrirAteOFim(*canal), c.falha);
  }
  // The shell's own words name the missing command.
  auto canal = novoCanalMcp(servidorLocal("sub", "comando_mcp_que_nao_existe"));
  const std::string falha = abrirAteOFim(*canal);
  EXPECT_EQ(falha.rfind("O comando do servidor MCP não foi encontrado (código 127). Últimas linhas de erro do "
                        "servidor:\n",
                        0),
            0u)
      << falha;
  EXPECT_NE(falha.find("comando_mcp_que_nao_existe"), std::string::npos) << falha;
}

TEST(CanalProcessoMcp, AHandshakeWithoutAnswerSaysSo) {
  auto canal = novoCanalMcp(servidorLocal("sub", "cat > /dev/null"), kSegundosCurtos);
  EXPECT_EQ(abrirAteOFim(*canal), "O servidor MCP não respondeu ao início da conexão (initialize) em 30 segundos.");
  fecharAteOFim(*canal);
}

TEST(CanalProcessoMcp, AnAnswerWrittenJustBeforeTheExitIsStillRead) {
  // No line feed after it, and the process gone at once.
  auto canal = novoCanalMcp(servidorLocal(
      "sub", R"(read l; printf '%s' '{"jsonrpc":"2.0","id":1,"result":{"protocolVersion":"2025-06-18"}}')"));
  EXPECT_EQ(abrirAteOFim(*canal), "");
  EXPECT_EQ(canal->versaoProtocolo, "2025-06-18");
  fecharAteOFim(*canal);
}

TEST(CanalProcessoMcp, ACommandThatCannotRunFailsTheHandshake) {
  auto canal = novoCanalMcp(servidorLocal("sub", "exit 4"));
  EXPECT_EQ(abrirAteOFim(*canal), "O processo MCP terminou com o código 4.");
}

TEST(CanalProcessoMcp, ACallPastItsLimitTimesOut) {
  auto s = servidorLocal("sub", comandoDoSubstituto(""));
  // Below the floor: tool calls wait at least 30 s.
  s.timeoutFerramentaSegundos = 1;
  auto canal = novoCanalMcp(s, kSegundosCurtos);
  ASSERT_EQ(abrirAteOFim(*canal), "");
  esperarQueExpire(*canal, "dormir");
  // The channel still carries the next request.
  EXPECT_EQ(chamarAteOFim(*canal, "tools/call", chamadaDeFerramenta("eco", {{"texto", "x"}})).falha, "");
  fecharAteOFim(*canal);
}

// A child that ignores the termination signal needs the kill that follows it;
// either way the whole group goes, the grandchild included.
TEST(CanalProcessoMcp, CloseEndsTheWholeGroup) {
  for (const std::string prefixo : {"", "trap '' TERM; "}) {
    SCOPED_TRACE(prefixo);
    PastaMcp pasta;
    auto canal = novoCanalMcp(servidorLocal("sub", prefixo + comandoDoSubstituto("", pasta / "pid")));
    ASSERT_EQ(abrirAteOFim(*canal), "");
    const int grupo = pidsEm(pasta / "pid").at(0);
    ASSERT_TRUE(base::grupoVivo(grupo));
    fecharAteOFim(*canal);
    EXPECT_FALSE(base::grupoVivo(grupo));
    EXPECT_EQ(chamarAteOFim(*canal, "tools/list", Json::object()).falha, "A conexão com o servidor MCP foi encerrada.");
  }
}

TEST(CanalProcessoMcp, ALocalServerSeesNoKeyOfTheApplication) {
  const std::vector<std::string> ambiente = {
      "PATH=/usr/bin",          "HOME=/home/a",       "LANG=pt_BR.UTF-8",   "LC_ALL=C",
      "XDG_DATA_HOME=/x",       "NODE_OPTIONS=--x",   "TERM=xterm",         "OPENAI_API_KEY=sk-1",
      "ANTHROPIC_API_KEY=sk-2", "NODE_AUTH_TOKEN=t",  "GITHUB_TOKEN=g",     "DBUS_SESSION_BUS_ADDRESS=unix:x",
      "XDG_SECRET_STORE=s",     "AWS_SECRET_ACCESS_KEY=a", "ZEREZI_DB_TOKEN=z", "SSH_AUTH_SOCK=/s",
      "SEM_IGUAL",              "=vazio",             "LOCPATH=/l"};
  EXPECT_EQ(zerezi::canal_mcp::ambienteDoServidorMcp(ambiente),
            (std::vector<std::string>{"PATH=/usr/bin", "HOME=/home/a", "LANG=pt_BR.UTF-8", "LC_ALL=C",
                                      "XDG_DATA_HOME=/x", "NODE_OPTIONS=--x", "TERM=xterm", "LOCPATH=/l"}));
}

TEST(TimeoutMcp, ToolCallsClampTheServerLimitAndTheRestWaitThirtySeconds) {
  struct Caso {
    const char* metodo;
    int segundos;
    int esperado;
  };
  for (const Caso& c : {Caso{"tools/call", 10, 30}, Caso{"tools/call", 5000, 1800}, Caso{"tools/call", 300, 300},
                        Caso{"resources/read", 90, 90}, Caso{"prompts/get", 2000, 1800}, Caso{"tools/list", 300, 30},
                        Caso{"initialize", 1000, 30}}) {
    SCOPED_TRACE(c.metodo);
    EXPECT_EQ(zerezi::timeoutMcpPara(c.metodo, c.segundos), c.esperado);
  }
}

} // namespace
