// Installed and published versions of the coding-agent tools: the numeric
// form, the comparison, and the lookups against fake tools and a loopback
// npm registry.
#include <gtest/gtest.h>

#include <string>

#include "base/tarefa.hpp"
#include "core/oficial/conta/versoes_do_runtime.hpp"
#include "tests/core/oficial/apoio_do_oficial.hpp"

using namespace zerezi;

TEST(VersoesDoRuntime, TheNumericFormAndTheComparison) {
  struct Caso {
    const char* texto;
    const char* numerica;
  };
  for (const Caso& c : {Caso{"tool 1.4.2 (build 7)", "1.4.2"}, Caso{"1.4.2-beta.3", "1.4.2"}, Caso{"1.4", ""},
                        Caso{"", ""}, Caso{"codex-cli 0.46.0\n", "0.46.0"}, Caso{"v10.0.12 e 2.0.0", "10.0.12"}})
    EXPECT_EQ(versaoNumerica(c.texto), c.numerica) << c.texto;

  struct Comparacao {
    const char* a;
    const char* b;
    int sinal;
  };
  for (const Comparacao& c :
       {Comparacao{"10.0.0", "9.9.9", 1}, Comparacao{"1.2.3-beta", "1.2.3", 0}, Comparacao{"2.0.1 (tool)", "2.0.1", 0},
        Comparacao{"1.2.3", "1.10.0", -1}, Comparacao{"", "1.0.0", 0}, Comparacao{"1.0", "0.9.0", 0},
        Comparacao{"3.0.0-dev", "2.9.9", 1}}) {
    const int r = compararVersoes(c.a, c.b);
    EXPECT_EQ((r > 0) - (r < 0), c.sinal) << c.a << " vs " << c.b;
  }

  EXPECT_EQ(pacoteNpmOficial("codex"), "@openai/codex");
  EXPECT_EQ(pacoteNpmOficial("qwen-deepseek"), "@qwen-code/qwen-code");
  EXPECT_EQ(pacoteNpmOficial("claude"), "@anthropic-ai/claude-code");
  EXPECT_EQ(pacoteNpmOficial("muse"), std::nullopt);
}

TEST(VersoesDoRuntime, ThePublishedVersionFromTheRegistry) {
  teste::RegistroNpmFalso registro;
  enderecoDoRegistroNpm() = registro.endereco();
  registro.responder("/@openai%2Fcodex/latest", 200, R"({"name":"@openai/codex","version":"3.1.0-rc.2"})");
  registro.responder("/@anthropic-ai%2Fclaude-code/latest", 200, R"(["2.0.0"])");
  registro.responder("/@google%2Fgemini-cli/latest", 500, R"({"version":"9.9.9"})");
  registro.responder("/@github%2Fcopilot/latest", 200, R"({"name":"sem versão"})");

  EXPECT_EQ(base::rodar(ultimaVersaoPublicada("codex")), "3.1.0");
  EXPECT_EQ(base::rodar(ultimaVersaoPublicada("claude")), "") << "not an object";
  EXPECT_EQ(base::rodar(ultimaVersaoPublicada("gemini")), "") << "status 500";
  EXPECT_EQ(base::rodar(ultimaVersaoPublicada("copilot")), "") << "no version member";
  EXPECT_EQ(base::rodar(ultimaVersaoPublicada("qwen")), "") << "404";
  const auto pedidosAntes = registro.pedidos().size();
  EXPECT_EQ(base::rodar(ultimaVersaoPublicada("muse")), "");
  EXPECT_EQ(registro.pedidos().size(), pedidosAntes) << "muse has no package to ask for";
  EXPECT_EQ(registro.pedidos().front(), "/@openai/codex/latest");

  enderecoDoRegistroNpm() = "http://127.0.0.1:1";
  EXPECT_EQ(base::rodar(ultimaVersaoPublicada("codex")), "") << "registry unreachable";
}

TEST(VersoesDoRuntime, TheCheckJoinsTheToolAndTheRegistry) {
  teste::RegistroNpmFalso registro;
  enderecoDoRegistroNpm() = registro.endereco();
  registro.responder("/@openai%2Fcodex/latest", 200, R"({"version":"0.50.0"})");
  registro.responder("/@anthropic-ai%2Fclaude-code/latest", 200, R"({"version":"2.0.1"})");
  registro.responder("/@google%2Fgemini-cli/latest", 200, R"({"version":"1.0.0"})");
  teste::PathFalso path;
  path.script("codex", "echo 'codex-cli 0.46.0'");
  path.script("claude", "echo '2.0.1 (Claude Code)'");
  path.script("gemini", "echo 0.9.0; exit 1");
  path.script("muse", "echo 'muse 4.2.0'");

  struct Caso {
    const char* id;
    const char* instalada;
    const char* ultima;
    bool disponivel;
  };
  for (const Caso& c : {Caso{"codex", "0.46.0", "0.50.0", true}, Caso{"claude", "2.0.1", "2.0.1", false},
                        Caso{"gemini", "", "1.0.0", false}, Caso{"muse", "4.2.0", "", false},
                        Caso{"copilot", "", "", false}}) {
    const auto v = base::rodar(conferirVersao(c.id));
    EXPECT_EQ(v.instalada, c.instalada) << c.id;
    EXPECT_EQ(v.ultima, c.ultima) << c.id;
    EXPECT_EQ(v.atualizacaoDisponivel, c.disponivel) << c.id;
  }
}
