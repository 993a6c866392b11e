// The models of the coding-agent tools: copilot's help text, the account
// default, aliases and the readable label of the model that answered.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "core/oficial/conta/modelos_do_runtime.hpp"
#include "data/registros/provider_profile.hpp"
#include "llm/transportes/llm_transport.hpp"
#include "rede/llm_exception.hpp"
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

TEST(ModelosDoRuntime, CodexsListFromItsAppServer) {
  using nlohmann::json;
  auto p = perfilDoRuntime("codex", "");
  p.modelInfo = ValorJson(nlohmann::ordered_json{{"gpt-a", {{"default", "low"}, {"extra", 1}}}});
  const json dados = json::parse(R"([
    {"id":"gpt-a","displayName":"GPT A","supportedReasoningEfforts":[{"reasoningEffort":"Low"},{"effort":"high"},"low"],
     "inputModalities":["text"]},
    {"model":"gpt-b","isDefault":true,"defaultReasoningEffort":"medium"},
    {"id":"gpt-c","isDefault":true},
    {"id":"oculto","hidden":true,"isDefault":true},
    {"id":"  "},
    "nao-objeto",
    {"id":"gpt-a"}
  ])");
  EXPECT_EQ(lerModelosDoCodex(p, dados), (std::vector<std::string>{"gpt-a", "gpt-b", "gpt-c", "gpt-a"}));
  const auto info = p.modelInfo.json();
  EXPECT_EQ(p.model, "gpt-b") << "the first entry marked default";
  EXPECT_EQ(info["_padrao_da_conta"], "gpt-b");
  EXPECT_EQ(info["gpt-a"]["display_name"], "gpt-a") << "the repeated entry without a name wrote last";
  EXPECT_EQ(info["gpt-a"]["vision"], true);
  EXPECT_EQ(info["gpt-a"]["default"], "low") << "kept without a default effort";
  EXPECT_EQ(info["gpt-a"]["extra"], 1) << "other keys of the earlier entry stay";
  EXPECT_TRUE(info["gpt-a"]["default_reasoning_effort"].is_null());
  EXPECT_EQ(info["gpt-b"]["display_name"], "gpt-b");
  EXPECT_EQ(info["gpt-b"]["default"], "medium");
  EXPECT_EQ(info["gpt-b"]["tools"], true);
  EXPECT_FALSE(info.contains("oculto"));

  auto visao = perfilDoRuntime("codex", "");
  lerModelosDoCodex(visao, json::parse(R"([{"id":"m","displayName":"M","inputModalities":["text"],
    "supportedReasoningEfforts":[{"reasoningEffort":"Low"},{"effort":"high"},"low"]}])"));
  EXPECT_EQ(visao.modelInfo.json()["m"]["vision"], false);
  EXPECT_EQ(visao.modelInfo.json()["m"]["levels"], (nlohmann::ordered_json{"low", "high"}));
  EXPECT_EQ(visao.modelInfo.json()["m"]["display_name"], "M");

  auto soOcultos = perfilDoRuntime("codex", "x");
  soOcultos.modelInfo = ValorJson(nlohmann::ordered_json{{"k", 1}});
  EXPECT_TRUE(lerModelosDoCodex(soOcultos, json::parse(R"([{"id":"h","hidden":true}, 3])")).empty());
  EXPECT_EQ(soOcultos.modelInfo.json(), (nlohmann::ordered_json{{"k", 1}})) << "nothing kept, nothing changed";

  // The same list through a fake app-server, and the stored models when it has none.
  teste::PathFalso path;
  const auto servidor = [&](const std::string& resposta) {
    path.script("codex", "[ \"$1\" = app-server ] || exit 0\nread a; echo '{\"id\":1,\"result\":{}}'\nread b; read c\n"
                         "echo \"$c\" > '" + path.pasta() + "/pedido'\necho '" + resposta + "'\nsleep 5\n");
  };
  servidor(R"({"id":2,"result":{"data":[{"id":"gpt-z","isDefault":true}]}})");
  auto codex = perfilDoRuntime("codex", "");
  EXPECT_EQ(base::rodar(modelosDoRuntime(codex)), std::vector<std::string>{"gpt-z"});
  EXPECT_EQ(codex.model, "gpt-z");
  std::ifstream pedido(path.pasta() + "/pedido");
  std::string linha;
  std::getline(pedido, linha);
  EXPECT_EQ(linha, R"({"method":"model/list","id":2,"params":{"includeHidden":false,"limit":100}})");
  servidor(R"({"id":2,"result":{"data":"nao"}})");
  auto guardado = perfilDoRuntime("codex", "m");
  guardado.models = {"guardado"};
  EXPECT_EQ(base::rodar(modelosDoRuntime(guardado)), std::vector<std::string>{"guardado"});
}

TEST(ModelosDoRuntime, TheTransportListsOnlyForAToolThatCanRun) {
  teste::PathFalso path;
  instalarModelosDoRuntimeOficial();
  RuntimeOficialTransport transporte;
  auto ausente = perfilDoRuntime("claude", "");
  try {
    base::rodar(transporte.models("", ausente));
    ADD_FAILURE() << "claude is not installed";
  } catch (const LlmException& e) {
    EXPECT_STREQ(e.what(), "Cliente oficial claude não encontrado neste computador.");
  }
  path.script("claude", "echo '{\"loggedIn\":false}'");
  auto fora = perfilDoRuntime("claude", "");
  EXPECT_THROW(base::rodar(transporte.models("", fora)), LlmException) << "signed out";
  path.script("claude", "echo '{\"loggedIn\":true}'");
  auto dentro = perfilDoRuntime("claude", "");
  EXPECT_EQ(base::rodar(transporte.models("", dentro)), (std::vector<std::string>{"sonnet", "opus", "fable", "haiku"}))
      << "in the tool's order";
  EXPECT_EQ(dentro.model, "sonnet");
  path.script("muse", "exit 0");
  auto muse = perfilDoRuntime("muse", "");
  muse.models = {"", "m1"};
  EXPECT_EQ(base::rodar(transporte.models("", muse)), std::vector<std::string>{"m1"}) << "no empty names";
}
