// A tool's account status: claude's JSON, the summary line, and the state
// read from fake tools that record how they were called.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "core/oficial/conta/conta_do_runtime.hpp"
#include "core/oficial/conta/status_do_runtime.hpp"
#include "tests/core/oficial/apoio_do_oficial.hpp"

using namespace zerezi;

TEST(StatusDoRuntime, ClaudesStatusOutput) {
  struct Caso {
    const char* nome;
    const char* saida;
    int codigo;
    bool conectado;
    const char* resumo;
  };
  for (const Caso& c : {
           Caso{"banner before the object", "Claude status\n{\"loggedIn\":true,\"email\":\"a@b.c\"}", 0, true,
                "Conectado como a@b.c"},
           Caso{"loggedIn as text", R"({"loggedIn":"true","email":"a@b.c"})", 0, false, "Conta não conectada."},
           Caso{"organisation without tier", R"({"loggedIn":true,"email":"a@b.c","orgName":"Acme"})", 0, true,
                "Conectado como a@b.c · Acme"},
           Caso{"tier wins over organisation",
                R"({"loggedIn":true,"email":"a@b.c","orgName":"Acme","subscriptionType":"max_5x"})", 0, true,
                "Conectado como a@b.c · plano Max 5x"},
           Caso{"subscription token", R"({"loggedIn":true,"authMethod":"oauth_token"})", 0, true,
                "Conectado · token de assinatura"},
           Caso{"web account", R"({"loggedIn":true,"authMethod":"conta.exemplo"})", 0, true,
                "Conectado · conta conta.exemplo"},
           Caso{"account object", R"({"loggedIn":true,"account":{"email":" x@y.z "}})", 0, true,
                "Conectado como x@y.z"},
           Caso{"blank lines only", "\n  \n", 0, true, "Conectado"},
           Caso{"plain line", "\n Logado como ana\nmais", 0, true, "Logado como ana"},
           Caso{"plain failure", "erro qualquer", 1, false, "Conta não conectada."},
       }) {
    const auto s = lerStatusClaude(c.saida, c.codigo);
    EXPECT_EQ(s.conectado, c.conectado) << c.nome;
    EXPECT_EQ(s.resumo, c.resumo) << c.nome;
  }
  for (const auto& [plano, nome] : std::vector<std::pair<const char*, const char*>>{
           {"gold", "Gold"}, {"ULTRA plan", "ULTRA plan"}, {" max20 ", "Max 20x"}, {"PLUS", "Plus"}, {"  ", ""}})
    EXPECT_EQ(nomeDoPlanoOficial(plano), nome) << plano;
  EXPECT_EQ(resumoDaContaOficial("a@b.c", "", "Acme", "", false), "Conectado como a@b.c")
      << "the organisation is claude's only";
}

TEST(StatusDoRuntime, TheStateOfFakeTools) {
  teste::PathFalso path;
  path.script("claude", path.anotar("claude") + "\necho '{\"loggedIn\":true,\"email\":\"ana@exemplo.com\"}'");
  path.script("copilot", path.anotar("copilot") + "\nexit 1");
  const auto claude = base::rodar(RuntimeOficial::estado("claude"));
  EXPECT_TRUE(claude.conectado);
  EXPECT_TRUE(claude.podeExecutar());
  EXPECT_EQ(claude.mensagem, "Conectado como ana@exemplo.com");
  EXPECT_EQ(path.anotados("claude"), std::vector<std::string>{"auth status"});

  const auto copilot = base::rodar(RuntimeOficial::estado("copilot"));
  EXPECT_EQ(copilot.mensagem, "Conta não conectada.");
  EXPECT_FALSE(copilot.exigeLogin);
  EXPECT_TRUE(copilot.podeExecutar()) << "its sign-in state is unknown";
  EXPECT_EQ(path.anotados("copilot"), std::vector<std::string>{"--version"});

  const auto gemini = base::rodar(RuntimeOficial::estado("gemini"));
  EXPECT_FALSE(gemini.instalado);
  EXPECT_FALSE(gemini.podeExecutar());
  EXPECT_EQ(gemini.mensagem, "Cliente oficial gemini não encontrado neste computador.");

  // Signing out runs the tool's own logout and reports it.
  path.script("claude", path.anotar("claude"));
  const auto saida = base::rodar(RuntimeOficial::desconectar("claude"));
  EXPECT_TRUE(saida.desconectado);
  EXPECT_EQ(path.anotados("claude").back(), "auth logout");
}
