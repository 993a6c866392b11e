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
  EXPECT_EQ(r.falha, "O processo MCP terminou.");
  EXPECT_FALSE(r.expirou);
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
  EXPECT_EQ(abrirAteOFim(*canal), "O processo MCP terminou.");
}

TEST(CanalProcessoMcp, ACallPastItsLimitTimesOut) {
  auto s = servidorLocal("sub", comandoDoSubstituto(""));
  // Below the floor: tool calls wait at least 30 s.
  s.timeoutFerramentaSegundos = 1;
  auto canal = novoCanalMcp(s);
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
      "SEM_IGUAL",              "=vazio"};
  EXPECT_EQ(zerezi::canal_mcp::ambienteDoServidorMcp(ambiente),
            (std::vector<std::string>{"PATH=/usr/bin", "HOME=/home/a", "LANG=pt_BR.UTF-8", "LC_ALL=C",
                                      "XDG_DATA_HOME=/x", "NODE_OPTIONS=--x", "TERM=xterm"}));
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
