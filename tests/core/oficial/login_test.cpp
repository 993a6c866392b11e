// Signing the coding-agent tools in and out, codex's state and sign-in through
// its app-server, and the account check, against fake tools on a private PATH.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "core/oficial/conta/conta_do_runtime.hpp"
#include "core/oficial/processo/invocacao_runtime.hpp"
#include "data/registros/provider_profile.hpp"
#include "llm/transportes/llm_transport.hpp"
#include "rede/llm_exception.hpp"
#include "tests/comum/laco.hpp"
#include "tests/core/oficial/apoio_do_oficial.hpp"

using namespace zerezi;

namespace {

// A codex whose app-server answers the handshake, then `resposta` to its one
// request (nothing when empty); `depois` runs after that.
std::string codexFalso(const teste::PathFalso& path, const std::string& resposta, const std::string& depois = "") {
  return path.anotar("codex") +
         "\n[ \"$1\" = app-server ] || exit 0\n"
         "read a; echo 'linha de log'; echo '{\"id\":\"1\"}'; echo '{\"id\":1,\"result\":{}}'\n"
         "read b; read c; echo \"$c\" >> '" +
         path.pasta() + "/pedido'\n" + (resposta.empty() ? "" : "echo '" + resposta + "'\n") + depois;
}

// The qwen profiles' folders go under the test's own folder.
struct ConfiguracaoDoLogin {
  explicit ConfiguracaoDoLogin(const teste::PathFalso& path) {
    setenv("XDG_CONFIG_HOME", (path.pasta() + "/config").c_str(), 1);
  }
  ~ConfiguracaoDoLogin() { unsetenv("XDG_CONFIG_HOME"); }
};

std::string lerArquivoDoLogin(const std::string& caminho) {
  std::ifstream f(caminho);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

} // namespace

TEST(LoginDoRuntime, CodexStateComesFromItsAppServer) {
  teste::PathFalso path;
  struct Caso {
    const char* nome;
    std::string resposta;
    bool conectado;
    std::string mensagem;
  };
  const std::vector<Caso> casos = {
      {"signed in with a plan", R"({"id":2,"result":{"account":{"email":" ana@exemplo.com ","planType":"plus"}}})",
       true, "Conectado como ana@exemplo.com · plano Plus"},
      {"plan unknown", R"({"id":2,"result":{"account":{"email":"ana@exemplo.com","planType":"unknown"}}})", true,
       "Conectado como ana@exemplo.com"},
      {"nobody signed in", R"({"id":2,"result":{"account":null}})", false,
       "Cliente Codex instalado; conta ainda não conectada."},
      {"an error reply", R"({"id":2,"error":{"message":"x"}})", false,
       "Cliente Codex instalado; conta ainda não conectada."},
      {"no reply", "", false, "Não consegui consultar a conta Codex: o cliente não respondeu a tempo."},
  };
  for (const auto& c : casos) {
    path.script("codex", codexFalso(path, c.resposta));
    const auto e = base::rodar(RuntimeOficial::estado("codex"));
    EXPECT_TRUE(e.instalado) << c.nome;
    EXPECT_TRUE(e.exigeLogin) << c.nome;
    EXPECT_EQ(e.conectado, c.conectado) << c.nome;
    EXPECT_EQ(e.podeExecutar(), c.conectado) << c.nome;
    EXPECT_EQ(e.mensagem, c.mensagem) << c.nome;
  }
  EXPECT_EQ(lerArquivoDoLogin(path.pasta() + "/pedido").substr(0, 60),
            std::string(R"({"method":"account/read","id":2,"params":{"refreshToken":false}})").substr(0, 60));
  for (const auto& a : path.anotados("codex")) EXPECT_EQ(a, "app-server") << "no other command asks for the state";
}

TEST(LoginDoRuntime, VersionAndStateJoinBothStreamsAndCutAt500) {
  teste::PathFalso path;
  const std::string longa(600, 'v');
  path.script("gemini", "echo '" + longa + "'");
  path.script("copilot", "echo 'copilot 1.2.3'; echo 'aviso no stderr' >&2");
  const auto gemini = base::rodar(RuntimeOficial::estado("gemini"));
  EXPECT_EQ(gemini.mensagem, std::string(500, 'v') + "…");
  EXPECT_EQ(base::rodar(RuntimeOficial::versaoInstalada("gemini")), std::string(500, 'v') + "…");
  EXPECT_EQ(base::rodar(RuntimeOficial::versaoInstalada("copilot")), "copilot 1.2.3\naviso no stderr");
  EXPECT_EQ(base::rodar(RuntimeOficial::versaoInstalada("muse")), "") << "not installed";
}

TEST(LoginDoRuntime, SignInRunsEachToolsOwnWay) {
  teste::PathFalso path;
  ConfiguracaoDoLogin configuracao(path);
  path.script("x-terminal-emulator", path.anotar("terminal") + "\necho \"$QWEN_HOME\" >> '" + path.pasta() +
                                         "/qwen_home'");
  struct Caso {
    const char* id;
    const char* registro; // whose record gets the arguments
    std::string argumentos;
    std::string mensagem;
  };
  const std::vector<Caso> casos = {
      {"claude", "claude", "auth login",
       "Autenticação iniciada pelo cliente oficial. Ao concluir, volte e toque em Testar."},
      {"copilot", "copilot", "login --web-flow",
       "Autenticação iniciada pelo cliente oficial. Ao concluir, volte e toque em Testar."},
      {"muse", "muse", "login", "Autenticação iniciada pelo cliente oficial. Ao concluir, volte e toque em Testar."},
      {"gemini", "terminal", "-e " + path.bin() + "/gemini",
       "O Gemini oficial foi aberto. Escolha “Sign in with Google”; ao concluir, volte e toque em Testar."},
      {"qwen-zai", "terminal", "-e " + path.bin() + "/qwen",
       "O Qwen Code foi aberto neste perfil Z.ai. Digite /auth, escolha Third-party Providers e Z.AI; ao concluir, "
       "volte e toque em Testar."},
  };
  for (const char* programa : {"claude", "copilot", "muse", "gemini", "qwen"})
    path.script(programa, path.anotar(programa) + "\n[ \"$1\" = auth ] && [ \"$2\" = status ] && exit 1\nexit 0");
  for (const auto& c : casos) {
    const auto inicio = base::rodar(RuntimeOficial::iniciarLogin(c.id));
    EXPECT_FALSE(inicio.jaConectado) << c.id;
    EXPECT_FALSE(inicio.url) << c.id;
    EXPECT_EQ(inicio.mensagem, c.mensagem) << c.id;
    EXPECT_TRUE(teste::esperarAte([&] {
      const auto a = path.anotados(c.registro);
      return !a.empty() && a.back() == c.argumentos;
    })) << c.id << ": " << (path.anotados(c.registro).empty() ? "" : path.anotados(c.registro).back());
  }
  // The terminal got the qwen profile's own folders.
  const auto ambiente = runtime_oficial::ambienteDoRuntime("qwen-zai");
  ASSERT_TRUE(teste::esperarAte([&] { return !lerArquivoDoLogin(path.pasta() + "/qwen_home").empty(); }));
  const std::string casas = lerArquivoDoLogin(path.pasta() + "/qwen_home");
  EXPECT_EQ(casas.substr(casas.size() - ambiente.at(0).second.size() - 1), ambiente.at(0).second + "\n");

  // Already signed in: nothing starts.
  path.script("claude", path.anotar("claude") + "\necho '{\"loggedIn\":true,\"email\":\"a@b.c\"}'");
  const std::size_t antes = path.anotados("claude").size();
  const auto ja = base::rodar(RuntimeOficial::iniciarLogin("claude"));
  EXPECT_TRUE(ja.jaConectado);
  EXPECT_EQ(ja.mensagem, "Conta já conectada no cliente oficial. Conectado como a@b.c");
  EXPECT_EQ(path.anotados("claude").size(), antes + 1) << "only the status was asked";

  // gnome-terminal takes the command after "--"; without any terminal the sign-in says so.
  std::filesystem::remove(path.bin() + "/x-terminal-emulator");
  path.script("gnome-terminal", path.anotar("gnome"));
  base::rodar(RuntimeOficial::iniciarLogin("gemini"));
  ASSERT_TRUE(teste::esperarAte([&] { return !path.anotados("gnome").empty(); }));
  EXPECT_EQ(path.anotados("gnome").back(), "-- " + path.bin() + "/gemini");
  std::filesystem::remove(path.bin() + "/gnome-terminal");
  try {
    base::rodar(RuntimeOficial::iniciarLogin("gemini"));
    ADD_FAILURE() << "no terminal, no sign-in";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Nenhum terminal gráfico foi encontrado para abrir o cliente oficial.");
  }
  EXPECT_THROW(RuntimeOficial::invocacaoDeLogin("outro"), std::runtime_error);
}

TEST(LoginDoRuntime, CodexSignInKeepsItsAppServerUntilItEnds) {
  teste::PathFalso path;
  const std::string fila = path.pasta() + "/fila";
  // After the address it waits until the test lets it say the sign-in ended.
  path.script("codex",
              codexFalso(path, R"({"id":2,"result":{"authUrl":"HTTPS://auth.exemplo.com/entrar?x=1"}})",
                         "while [ ! -e '" + fila + "' ]; do sleep 0.05; done\n"
                         "echo '{\"method\":\"account/login/completed\",\"params\":{}}'\nsleep 30\n"));
  const auto inicio = base::rodar(RuntimeOficial::iniciarLogin("codex"));
  ASSERT_TRUE(inicio.url);
  EXPECT_EQ(*inicio.url, "HTTPS://auth.exemplo.com/entrar?x=1");
  EXPECT_EQ(inicio.mensagem, "Autenticação oficial aberta no navegador. Ao concluir, volte e toque em Testar.");
  EXPECT_TRUE(RuntimeOficial::loginCodexPendente()) << "the app-server stays to finish the sign-in";
  EXPECT_NE(lerArquivoDoLogin(path.pasta() + "/pedido")
                .find(R"({"method":"account/login/start","id":2,"params":{"type":"chatgpt","useHostedLoginSuccessPage":true}})"),
            std::string::npos);
  std::ofstream(fila).put('x');
  EXPECT_TRUE(teste::esperarAte([] { return !RuntimeOficial::loginCodexPendente(); }))
      << "the completed notice ends it";

  struct Caso {
    const char* nome;
    std::string resposta;
    std::string erro;
  };
  const std::vector<Caso> recusas = {
      {"http address", R"({"id":2,"result":{"authUrl":"http://auth.exemplo.com"}})",
       "O Codex devolveu uma URL OAuth inválida."},
      {"no address", R"({"id":2,"result":{}})", "O Codex devolveu uma URL OAuth inválida."},
      {"no result", R"({"id":2})", "O Codex não devolveu uma URL de autenticação."},
      {"an error", R"({"id":2,"error":"sem rede"})", "sem rede"},
      {"output closed", "", "O cliente Codex encerrou antes de abrir o OAuth."},
  };
  for (const auto& c : recusas) {
    path.script("codex", codexFalso(path, c.resposta));
    try {
      base::rodar(RuntimeOficial::iniciarLoginCodex(path.bin() + "/codex"));
      ADD_FAILURE() << c.nome;
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(e.what(), c.erro) << c.nome;
    }
    EXPECT_FALSE(RuntimeOficial::loginCodexPendente()) << c.nome << ": a failed start leaves nothing running";
  }
}

TEST(LoginDoRuntime, SignOut) {
  teste::PathFalso path;
  ConfiguracaoDoLogin configuracao(path);
  // A qwen profile is signed out by removing its own folders; none there is fine too.
  const auto pastas = runtime_oficial::prepararAmbiente("qwen-deepseek");
  std::ofstream(pastas.at(0).second + "/oauth_creds.json") << "{}";
  for (int vez = 0; vez < 2; ++vez) {
    const auto r = base::rodar(RuntimeOficial::desconectar("qwen-deepseek"));
    EXPECT_TRUE(r.desconectado);
    EXPECT_EQ(r.mensagem, "Conta desconectada deste perfil do Qwen Code no Zerezi.");
    for (const auto& [_, p] : pastas) EXPECT_FALSE(std::filesystem::exists(p)) << p;
  }

  struct Caso {
    const char* id;
    std::string corpo;
    std::string argumentos;
    std::string erro; // empty: signed out
  };
  const std::string home = g_get_home_dir();
  const std::vector<Caso> casos = {
      {"copilot", "exit 0", "auth logout", ""},
      {"muse", "exit 0", "logout", ""},
      {"codex", "exit 0", "logout", ""},
      {"claude", "echo 'falhou em " + home + "/x' >&2; echo segunda\nexit 3", "auth logout",
       "falhou em [pasta pessoal]/x segunda"},
      {"claude", "exit 4", "auth logout", "O cliente oficial recusou a desconexão (código 4)."},
  };
  for (const auto& c : casos) {
    path.script(runtime_oficial::comando(c.id), path.anotar(c.id) + "\n" + c.corpo);
    try {
      const auto r = base::rodar(RuntimeOficial::desconectar(c.id));
      EXPECT_TRUE(c.erro.empty()) << c.id;
      EXPECT_TRUE(r.desconectado) << c.id;
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(e.what(), c.erro) << c.id;
    }
    EXPECT_EQ(path.anotados(c.id).back(), c.argumentos) << c.id;
  }
  EXPECT_THROW(base::rodar(RuntimeOficial::desconectar("gemini")), std::runtime_error) << "not installed";
}

TEST(LoginDoRuntime, TheAccountCheckWantsARealAnswer) {
  struct Caso {
    const char* nome;
    std::vector<LlmEvent> eventos;
    std::string erro; // empty: the account answered
  };
  const std::vector<Caso> casos = {
      {"a word", {LlmEvent::delta("OK"), LlmEvent::done(std::nullopt, false)}, ""},
      {"blank deltas only", {LlmEvent::delta("  "), LlmEvent::delta("\n"), LlmEvent::done(std::nullopt, false)},
       "O cliente abriu, mas a conta não devolveu uma resposta. Confira assinatura e limite."},
      {"an error after text", {LlmEvent::delta("OK"), LlmEvent::error("limite atingido")}, "limite atingido"},
  };
  std::vector<OutMessage> visto;
  ChatOptions opcoesVistas;
  for (const auto& c : casos) {
    RuntimeOficialTransport::instalarTurno([&](std::vector<OutMessage> m, std::string, ChatOptions o, ProviderProfile,
                                               std::optional<std::string>) -> base::Fluxo<LlmEvent> {
      visto = m;
      opcoesVistas = o;
      for (auto e : c.eventos) co_yield std::move(e);
    });
    ProviderProfile p("p-claude");
    p.access = ProviderAccess::contaOficial;
    p.runtimeId = "claude";
    p.model = "sonnet";
    try {
      base::rodar(RuntimeOficial::validarConta(p));
      EXPECT_TRUE(c.erro.empty()) << c.nome;
    } catch (const LlmException& e) {
      EXPECT_EQ(e.what(), c.erro) << c.nome;
    }
  }
  RuntimeOficialTransport::instalarTurno({});
  ASSERT_EQ(visto.size(), 1u);
  EXPECT_EQ(visto[0].content, "Responda somente com a palavra OK. Esta é uma verificação de conexão.");
  EXPECT_TRUE(opcoesVistas.interno);
  EXPECT_FALSE(opcoesVistas.modoCodigo);
  EXPECT_FALSE(opcoesVistas.acessoCompleto);
}
