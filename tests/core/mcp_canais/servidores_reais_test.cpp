// The channels against the real MCP servers scripts/install-mcp-test.sh
// installs: the reference server over stdio and over Streamable HTTP on a
// loopback port, and the filesystem server on a private folder.
#include <signal.h>
#include <stdlib.h>

#include <gio/gio.h>

#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "tests/comum/portas.hpp"
#include "tests/core/mcp_canais/apoio_canais.hpp"

namespace {

using namespace teste_mcp;
using zerezi::EstadoMcp;
using zerezi::Mcp;

std::string binarioMcp(const std::string& nome) { return std::string(ZEREZI_MCP_DOS_TESTES) + "/" + nome; }

// The reference server over stdio under a shell that records the group's id
// and stays its parent, so the group holds a grandchild.
std::string comandoEverything(const std::string& pidArquivo) {
  return "echo $$ > " + aspas(pidArquivo) + "; " + aspas(binarioMcp("mcp-server-everything")) + " stdio";
}

#define PRECISA_DO_SERVIDOR_MCP(nome)                                                                                  \
  if (!std::filesystem::exists(binarioMcp(nome)))                                                                      \
  GTEST_SKIP() << nome << " not installed (scripts/install-mcp-test.sh)"

std::vector<std::string> nomesReais(const std::vector<zerezi::FerramentaMcp>& lista) {
  std::vector<std::string> r;
  for (const auto& f : lista) r.push_back(f.name);
  return r;
}

bool contemMcp(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

// A tool's failure reaches the caller either as a failed request or as a
// result flagged isError.
bool falhouMcp(const Resultado& r) { return !r.falha.empty() || r.valor.value("isError", false); }

std::string textoDoResultadoMcp(const Resultado& r) {
  std::string t;
  if (r.valor.contains("content"))
    for (const auto& c : r.valor["content"])
      if (c.value("type", "") == "text") t += c.value("text", "");
  return t;
}

TEST(ServidoresMcpReais, TheReferenceServerOverStdio) {
  PRECISA_DO_SERVIDOR_MCP("mcp-server-everything");
  // A provider key in the application's environment must not reach the server.
  g_setenv("OPENAI_API_KEY", "sk-vazou-para-o-mcp", TRUE);
  g_setenv("ZEREZI_TESTE_SECRET", "segredo-vazou", TRUE);
  PastaMcp pasta;
  Mcp mcp;
  auto s = servidorLocal("everything", comandoEverything(pasta / "pid"));
  mcp.servidores.push_back(s);
  base::rodar(mcp.conectar(s));
  g_unsetenv("OPENAI_API_KEY");
  g_unsetenv("ZEREZI_TESTE_SECRET");
  ASSERT_EQ(mcp.estadoDe(s), EstadoMcp::pronto) << mcp.erroDe(s);
  const auto nomes = nomesReais(mcp.ferramentasDe(s));
  for (const char* n : {"echo", "get-env", "get-tiny-image", "trigger-long-running-operation"})
    EXPECT_TRUE(contemMcp(nomes, n)) << n;
  auto& canal = *mcp.canais.at("everything");
  EXPECT_EQ(canal.versaoProtocolo, "2025-06-18");
  EXPECT_TRUE(canal.capabilities.json().contains("resources"));

  EXPECT_EQ(textoDoResultadoMcp(chamarAteOFim(canal, "tools/call", chamadaDeFerramenta("echo", {{"message", "olá"}}))),
            "Echo: olá");
  const auto imagem = chamarAteOFim(canal, "tools/call", chamadaDeFerramenta("get-tiny-image"));
  bool temImagem = false;
  for (const auto& c : imagem.valor["content"])
    if (c.value("type", "") == "image" && !c.value("data", "").empty()) temImagem = true;
  EXPECT_TRUE(temImagem) << imagem.valor.dump().substr(0, 300);
  EXPECT_TRUE(falhouMcp(chamarAteOFim(canal, "tools/call", chamadaDeFerramenta("echo"))));

  const std::string ambiente = textoDoResultadoMcp(chamarAteOFim(canal, "tools/call", chamadaDeFerramenta("get-env")));
  EXPECT_NE(ambiente.find("\"PATH\""), std::string::npos);
  EXPECT_EQ(ambiente.find("vazou"), std::string::npos);
  EXPECT_EQ(ambiente.find("OPENAI_API_KEY"), std::string::npos);

  const auto recursos = chamarAteOFim(canal, "resources/list", Json::object());
  ASSERT_FALSE(recursos.valor["resources"].empty()) << recursos.falha;
  const std::string uri = recursos.valor["resources"][0]["uri"];
  const auto lido = chamarAteOFim(canal, "resources/read", {{"uri", uri}});
  EXPECT_EQ(lido.valor["contents"][0]["uri"], uri) << lido.falha;
  const auto prompts = chamarAteOFim(canal, "prompts/list", Json::object());
  ASSERT_FALSE(prompts.valor["prompts"].empty()) << prompts.falha;
  const auto prompt = chamarAteOFim(canal, "prompts/get", {{"name", "simple-prompt"}});
  EXPECT_FALSE(prompt.valor["messages"].empty()) << prompt.falha;

  const int grupo = pidsEm(pasta / "pid").at(0);
  ASSERT_TRUE(base::grupoVivo(grupo));
  base::rodar(mcp.fecharTodos());
  EXPECT_FALSE(base::grupoVivo(grupo));
  EXPECT_EQ(mcp.estadoDe(s), EstadoMcp::desligado);
}

TEST(ServidoresMcpReais, AServerKilledMidCallFailsTheCall) {
  PRECISA_DO_SERVIDOR_MCP("mcp-server-everything");
  PastaMcp pasta;
  auto canal = zerezi::novoCanalMcp(servidorLocal("everything", comandoEverything(pasta / "pid")));
  ASSERT_EQ(abrirAteOFim(*canal), "");
  const int grupo = pidsEm(pasta / "pid").at(0);
  const auto antes = g_get_monotonic_time();
  auto r = base::rodar([](zerezi::CanalMcp& c, int grupo) -> base::Tarefa<Resultado> {
    base::EscopoDeTarefas escopo;
    escopo.disparar(
        [](int g) -> base::Tarefa<void> {
          co_await base::esperar(std::chrono::milliseconds(800));
          kill(-g, SIGKILL);
        }(grupo),
        "matar o servidor");
    Resultado r;
    try {
      auto longa = c.chamar("tools/call", zerezi::ValorJson(chamadaDeFerramenta(
                                              "trigger-long-running-operation", {{"duration", 20}, {"steps", 2}})));
      co_await std::move(longa);
    } catch (const std::exception& e) {
      r.falha = e.what();
    }
    co_return r;
  }(*canal, grupo));
  EXPECT_EQ(r.falha.rfind("O processo MCP terminou pelo sinal 9.", 0), 0u) << r.falha;
  EXPECT_LT((g_get_monotonic_time() - antes) / G_USEC_PER_SEC, 10);
  fecharAteOFim(*canal);
}

// A crashed server used to keep its green dot while the next call waited out
// its whole limit.
TEST(ServidoresMcpReais, AKilledServerShowsTheErrorAndConnectsAgain) {
  PRECISA_DO_SERVIDOR_MCP("mcp-server-everything");
  PastaMcp pasta;
  Mcp mcp;
  auto s = servidorLocal("everything", comandoEverything(pasta / "pid"));
  mcp.servidores.push_back(s);
  base::rodar(mcp.conectar(s));
  ASSERT_EQ(mcp.estadoDe(s), EstadoMcp::pronto) << mcp.erroDe(s);
  kill(-pidsEm(pasta / "pid").at(0), SIGKILL);
  ASSERT_TRUE(teste::esperarAte([&] { return mcp.estadoDe(s) == EstadoMcp::erro; }));
  EXPECT_EQ(mcp.erroDe(s).rfind("Exception: O processo MCP terminou pelo sinal 9.", 0), 0u) << mcp.erroDe(s);
  EXPECT_FALSE(mcp.canais.count("everything"));

  base::rodar(mcp.conectar(s));
  EXPECT_EQ(mcp.estadoDe(s), EstadoMcp::pronto) << mcp.erroDe(s);
  auto eco =
      chamarAteOFim(*mcp.canais.at("everything"), "tools/call", chamadaDeFerramenta("echo", {{"message", "de volta"}}));
  EXPECT_EQ(textoDoResultadoMcp(eco), "Echo: de volta") << eco.falha;
  base::rodar(mcp.fecharTodos());
}

// The reference server listening on a loopback port, ended with its group.
class ServidorHttpReal {
public:
  explicit ServidorHttpReal(int p = teste::portaTcpLivre()) : porta(p) {
    const std::string comando = "PORT=" + std::to_string(porta) + " exec " +
                                aspas(binarioMcp("mcp-server-everything")) + " streamableHttp >/dev/null 2>&1";
    const gchar* argv[] = {"setsid", "/bin/sh", "-c", comando.c_str(), nullptr};
    GError* erro = nullptr;
    g_spawn_async(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &pid, &erro);
    if (erro) g_error_free(erro);
  }
  ~ServidorHttpReal() {
    if (pid > 0) kill(-pid, SIGKILL);
    if (pid > 0) kill(pid, SIGKILL);
    if (pid > 0) g_spawn_close_pid(pid);
  }
  ServidorHttpReal(const ServidorHttpReal&) = delete;
  ServidorHttpReal& operator=(const ServidorHttpReal&) = delete;
  std::string endereco() const { return "http://127.0.0.1:" + std::to_string(porta) + "/mcp"; }
  int porta;
  GPid pid = 0;
};

TEST(ServidoresMcpReais, TheReferenceServerOverStreamableHttp) {
  PRECISA_DO_SERVIDOR_MCP("mcp-server-everything");
  ServidorHttpReal servidor;
  ASSERT_GT(servidor.pid, 0);
  ASSERT_TRUE(teste::esperarAte([&] { return teste::portaAceita(servidor.porta); }, std::chrono::seconds(20)));
  Mcp mcp;
  auto s = servidorHttp("everything_web", servidor.endereco());
  mcp.servidores.push_back(s);
  base::rodar(mcp.conectar(s));
  ASSERT_EQ(mcp.estadoDe(s), EstadoMcp::pronto) << mcp.erroDe(s);
  EXPECT_TRUE(contemMcp(nomesReais(mcp.ferramentasDe(s)), "echo"));
  auto& canal = *mcp.canais.at("everything_web");
  EXPECT_EQ(canal.versaoProtocolo, "2025-06-18");
  // The session the server gave at the handshake carries the later calls.
  EXPECT_EQ(textoDoResultadoMcp(chamarAteOFim(canal, "tools/call", chamadaDeFerramenta("echo", {{"message", "web"}}))),
            "Echo: web");
  const auto imagem = chamarAteOFim(canal, "tools/call", chamadaDeFerramenta("get-tiny-image"));
  EXPECT_NE(imagem.valor.dump().find("\"image\""), std::string::npos) << imagem.falha;
  EXPECT_TRUE(falhouMcp(chamarAteOFim(canal, "tools/call", chamadaDeFerramenta("echo"))));
  const auto prompts = chamarAteOFim(canal, "prompts/list", Json::object());
  EXPECT_FALSE(prompts.valor["prompts"].empty()) << prompts.falha;
  base::rodar(mcp.fecharTodos());
}

// A restarted server knows no session of before: the channel used to fail
// every call until the application started again.
TEST(ServidoresMcpReais, ARestartedHttpServerGetsANewSessionAndTheCallGoesThrough) {
  PRECISA_DO_SERVIDOR_MCP("mcp-server-everything");
  auto servidor = std::make_unique<ServidorHttpReal>();
  const int porta = servidor->porta;
  ASSERT_TRUE(teste::esperarAte([&] { return teste::portaAceita(porta); }, std::chrono::seconds(20)));
  Mcp mcp;
  auto s = servidorHttp("everything_web", servidor->endereco());
  mcp.servidores.push_back(s);
  base::rodar(mcp.conectar(s));
  ASSERT_EQ(mcp.estadoDe(s), EstadoMcp::pronto) << mcp.erroDe(s);
  auto& canal = *mcp.canais.at("everything_web");

  servidor.reset();
  ASSERT_TRUE(teste::esperarAte([&] { return !teste::portaAceita(porta); }, std::chrono::seconds(10)));
  servidor = std::make_unique<ServidorHttpReal>(porta);
  ASSERT_TRUE(teste::esperarAte([&] { return teste::portaAceita(porta); }, std::chrono::seconds(20)));
  const auto eco = chamarAteOFim(canal, "tools/call", chamadaDeFerramenta("echo", {{"message", "de novo"}}));
  EXPECT_EQ(textoDoResultadoMcp(eco), "Echo: de novo") << eco.falha;
  EXPECT_EQ(textoDoResultadoMcp(chamarAteOFim(canal, "tools/call", chamadaDeFerramenta("echo", {{"message", "e mais"}}))),
            "Echo: e mais");
  base::rodar(mcp.fecharTodos());
}

TEST(ServidoresMcpReais, TheFilesystemServerWritesOnlyInsideItsRoot) {
  PRECISA_DO_SERVIDOR_MCP("mcp-server-filesystem");
  PastaMcp raiz, fora;
  auto canal = zerezi::novoCanalMcp(
      servidorLocal("arquivos", aspas(binarioMcp("mcp-server-filesystem")) + " " + aspas(raiz.caminho)));
  ASSERT_EQ(abrirAteOFim(*canal), "");
  const auto dentro = chamarAteOFim(
      *canal, "tools/call", chamadaDeFerramenta("write_file", {{"path", raiz / "nota.txt"}, {"content", "dentro"}}));
  EXPECT_FALSE(falhouMcp(dentro)) << dentro.falha << dentro.valor.dump();
  EXPECT_EQ(teste::lerArquivo(raiz / "nota.txt"), "dentro");

  const auto recusada = chamarAteOFim(
      *canal, "tools/call", chamadaDeFerramenta("write_file", {{"path", fora / "nota.txt"}, {"content", "fora"}}));
  EXPECT_TRUE(falhouMcp(recusada));
  EXPECT_FALSE(std::filesystem::exists(fora / "nota.txt"));
  const auto escapada = chamarAteOFim(
      *canal, "tools/call",
      chamadaDeFerramenta("write_file", {{"path", raiz / "../escapou.txt"}, {"content", "fora"}}));
  EXPECT_TRUE(falhouMcp(escapada));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(raiz.caminho).parent_path() / "escapou.txt"));
  fecharAteOFim(*canal);
}

} // namespace
