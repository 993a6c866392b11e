// The models of the coding-agent tools: copilot's help text, the account
// default, aliases and the readable label of the model that answered.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "core/oficial/modelos_do_runtime.hpp"
#include "data/registros/provider_profile.hpp"
#include "tests/core/oficial/apoio_do_oficial.hpp"

using namespace zerezi;

namespace {

ProviderProfile perfilDoRuntime(const std::string& runtime, const std::string& modelo) {
  ProviderProfile p("p-" + runtime);
  p.access = ProviderAccess::contaOficial;
  p.runtimeId = runtime;
  p.model = modelo;
  return p;
}

} // namespace

TEST(ModelosDoRuntime, CopilotsHelpText) {
  struct Caso {
    const char* nome;
    const char* texto;
    std::vector<std::string> ids;
  };
  for (const Caso& c : {
           Caso{"blank, two ids, a repeat, then a heading",
                "Config:\n  `model`: the model\r\n\n    - \"gpt-5\"\n    - \"claude-sonnet-4.5\"  \n    - \"gpt-5\"\n"
                "  `theme`: x\n    - \"nao\"\n",
                {"gpt-5", "claude-sonnet-4.5"}},
           Caso{"an unquoted item is skipped", "`model`:\n - \"a.1\"\n - outro tipo\n - \"b:2\"\nfim", {"a.1", "b:2"}},
           Caso{"no marker", "- \"gpt-5\"\n", {}},
       })
    EXPECT_EQ(modelosDoHelpDoCopilot(c.texto), c.ids) << c.nome;
}

TEST(ModelosDoRuntime, AskedAndRanAndTheLabelOfTheAlias) {
  struct Caso {
    const char* pedido;
    const char* rodou;
    bool igual;
  };
  for (const Caso& c : {Caso{"sonnet", "claude-sonnet-4-6", true}, Caso{"opus", "claude-sonnet-4-6", false},
                        Caso{"claude-sonnet-4.5", "claude-sonnet-4-5-20250929", true}, Caso{"auto", "x", true},
                        Caso{"gpt-5", "", true}, Caso{"gpt-5[1m]", "gpt-6", false},
                        Caso{"modelo-a[beta]", "modelo-a", true}})
    EXPECT_EQ(modeloRodouComoPedido(c.pedido, c.rodou), c.igual) << c.pedido << " / " << c.rodou;

  auto claude = perfilDoRuntime("claude", "sonnet");
  EXPECT_TRUE(registrarModeloQueRodou(claude, "sonnet", "claude-sonnet-4-6"));
  EXPECT_EQ(claude.modelInfo.json()["sonnet"]["rotulo"], "Sonnet 4.6");
  EXPECT_FALSE(registrarModeloQueRodou(claude, "sonnet", "claude-sonnet-4-6")) << "same label again";
  EXPECT_FALSE(registrarModeloQueRodou(claude, "opus", "claude-sonnet-4-6"));
  auto gemini = perfilDoRuntime("gemini", "auto");
  EXPECT_FALSE(registrarModeloQueRodou(gemini, "auto", "gemini-2.5-zuv")) << "no readable name";
  auto codex = perfilDoRuntime("codex", "gpt-5.1");
  EXPECT_FALSE(registrarModeloQueRodou(codex, "gpt-5.1", "gpt-5.1")) << "codex has no aliases";
}

TEST(ModelosDoRuntime, TheAccountDefaultIsFollowedUnlessTheOtherPickStillExists) {
  const std::vector<std::string> lista{"a", "b", "c"};
  auto escolhido = perfilDoRuntime("copilot", "b");
  adotarPadraoDaConta(escolhido, lista, "a");
  EXPECT_EQ(escolhido.model, "b");
  EXPECT_EQ(escolhido.modelInfo.json()["_padrao_da_conta"], "a");

  auto seguidor = perfilDoRuntime("copilot", "a");
  adotarPadraoDaConta(seguidor, lista, "a");
  adotarPadraoDaConta(seguidor, lista, "c");
  EXPECT_EQ(seguidor.model, "c") << "followed the account's default";

  auto sumido = perfilDoRuntime("copilot", "z");
  adotarPadraoDaConta(sumido, lista, "a");
  EXPECT_EQ(sumido.model, "a");
  auto vazio = perfilDoRuntime("copilot", "z");
  adotarPadraoDaConta(vazio, {}, "a");
  EXPECT_EQ(vazio.model, "z");
}

TEST(ModelosDoRuntime, TheListsOfEachTool) {
  teste::PathFalso path;
  path.script("copilot", path.anotar("copilot") + "\nprintf '`model`:\\n  - \"gpt-5\"\\n  - \"sonnet-x\"\\nfim\\n'");
  auto copilot = perfilDoRuntime("copilot", "");
  EXPECT_EQ(base::rodar(modelosDoRuntime(copilot)), (std::vector<std::string>{"auto", "gpt-5", "sonnet-x"}));
  EXPECT_EQ(copilot.model, "auto");
  EXPECT_EQ(path.anotados("copilot"), std::vector<std::string>{"help config"});

  auto claude = perfilDoRuntime("claude", "opus");
  claude.modelInfo = ValorJson(nlohmann::ordered_json{{"opus", {{"rotulo", "Opus 9"}}}});
  const auto ids = base::rodar(modelosDoRuntime(claude));
  EXPECT_EQ(ids, (std::vector<std::string>{"sonnet", "opus", "fable", "haiku"}));
  EXPECT_EQ(claude.model, "opus") << "a picked alias stays";
  EXPECT_EQ(claude.modelInfo.json()["opus"]["rotulo"], "Opus 9") << "an existing label stays";
  EXPECT_EQ(claude.modelInfo.json()["sonnet"]["rotulo"], "Sonnet");
  auto novo = perfilDoRuntime("claude", "");
  base::rodar(modelosDoRuntime(novo));
  EXPECT_EQ(novo.model, "sonnet");
  auto gemini = perfilDoRuntime("gemini", "");
  base::rodar(modelosDoRuntime(gemini));
  EXPECT_EQ(gemini.modelInfo.json()["flash-lite"]["rotulo"], "Flash Lite");

  auto qwen = perfilDoRuntime("qwen-zai", "glm");
  EXPECT_EQ(base::rodar(modelosDoRuntime(qwen)), std::vector<std::string>{"glm"});
  qwen.models = {"x", "y"};
  EXPECT_EQ(base::rodar(modelosDoRuntime(qwen)), (std::vector<std::string>{"x", "y"}));
  std::remove((path.bin() + "/copilot").c_str());
  auto semCopilot = perfilDoRuntime("copilot", "m");
  semCopilot.models = {"guardado"};
  EXPECT_EQ(base::rodar(modelosDoRuntime(semCopilot)), std::vector<std::string>{"guardado"});
}
