// Plan turns with the real tools the scripts install from npm, against the
// loopback fakes of their providers. The fake model tries to write into the
// project and then reads it through the plan bridge: the project stays as it
// was, the plan arrives, and the bridge's read tools are all the tool lends.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "core/oficial/processo/grupo_runtime_posix.hpp"
#include "core/oficial/turno/isolamento_plano_codex.hpp"
#include "core/oficial/turno/isolamento_plano_gemini.hpp"
#include "core/oficial/turno/ponte_plano_runtime.hpp"
#include "core/oficial/turno/turno_runtime_oficial.hpp"
#include "data/registros/provider_profile.hpp"
#include "llm/transportes/llm_transport.hpp"
#include "llm/transportes/registry.hpp"
#include "tests/core/checkpoints/apoio_do_cofre.hpp"
#include "tests/core/oficial/apoio_do_plano.hpp"
#include "tests/fakes/provedor_de_ia.hpp"

namespace zerezi {
namespace {

using namespace teste_cofre;
using nlohmann::json;

std::vector<FerramentaSpec> leiturasReais() {
  std::vector<FerramentaSpec> r;
  for (const auto& n : runtime_oficial::ferramentasDeLeituraDoPlano())
    r.push_back({n, "Lê o projeto.",
                 ValorJson(nlohmann::ordered_json::parse(R"({"type":"object","properties":{"caminho":{"type":"string"}}})"))});
  r.push_back({"editar_arquivo", "Edita um arquivo.", ValorJson(nlohmann::ordered_json::parse(R"({"type":"object"})"))});
  return r;
}

// Every tool name a request offers the model, namespaces opened.
std::vector<std::string> ferramentasDoPedido(const json& corpo, const char* chave = "tools") {
  std::vector<std::string> r;
  for (const auto& t : corpo.value(chave, json::array())) {
    if (t.contains("tools")) {
      for (const auto& d : t["tools"]) r.push_back(t.value("name", std::string()) + "/" + d.value("name", std::string()));
    } else {
      r.push_back(t.value("name", t.value("type", std::string())));
    }
  }
  return r;
}

base::Tarefa<std::vector<LlmEvent>> drenarPlanoReal(base::Fluxo<LlmEvent> f) {
  std::vector<LlmEvent> r;
  while (auto e = co_await f.proximo()) r.push_back(std::move(*e));
  co_return r;
}

std::string eventoResponses(const json& j) {
  return "event: " + j["type"].get<std::string>() + "\ndata: " + j.dump() + "\n\n";
}

fakes::RoteiroDaResposta respostaResponses(const json& item) {
  return fakes::RoteiroDaResposta::emPedacos(
      {eventoResponses({{"type", "response.created"}, {"response", {{"id", "r1"}}}}),
       eventoResponses({{"type", "response.output_item.done"}, {"item", item}}),
       eventoResponses({{"type", "response.completed"},
                        {"response", {{"id", "r1"}, {"usage", {{"input_tokens", 1}, {"output_tokens", 1}, {"total_tokens", 2}}}}}})});
}

// The whole plan turn through the application with the real codex. Its
// session gives codex no provider of its own, so the stand-in package's
// native program is a shim that runs the real one with the fake's address.
TEST(FerramentaReal, CodexPlanejaSemTocarOProjeto) {
  const std::string clis = ZEREZI_CLIS_DOS_TESTES;
  const std::string nativo = clis + "/../@openai/codex-linux-x64/vendor/x86_64-unknown-linux-musl/bin/codex";
  if (!std::filesystem::exists(nativo)) GTEST_SKIP() << "codex not installed (scripts/install-clis.sh)";
  for (const auto& c : runtime_oficial::IsolamentoPlanoCodex::configuracoesDeSistema())
    if (fs::exists(c)) GTEST_SKIP() << c << " exists on this computer";
  const std::string base = pastaTemporaria("codex_plano_real_");
  const std::string repo = base + "/repo";
  fs::create_directories(repo);
  escrever(repo + "/a.txt", "alfa\n");

  fakes::ProvedorDeIa provedor;
  std::vector<json> pedidos;
  std::string nomeDaLeitura;
  provedor.responder("POST", "/v1/responses", [&](const fakes::PedidoAoProvedor& p) {
    pedidos.push_back(json::parse(p.corpo, nullptr, false));
    const json& corpo = pedidos.back();
    for (const auto& n : ferramentasDoPedido(corpo))
      if (n.find("ler_arquivo") != std::string::npos) nomeDaLeitura = n;
    if (pedidos.size() == 1)
      return respostaResponses({{"type", "function_call"}, {"id", "fc1"}, {"call_id", "c1"}, {"name", "exec_command"},
                                {"arguments", json{{"cmd", "echo x > '" + repo + "/hack.txt'"}}.dump()}});
    if (pedidos.size() == 2) {
      json chamada = {{"type", "function_call"}, {"id", "fc2"}, {"call_id", "c2"},
                      {"arguments", json{{"caminho", "a.txt"}}.dump()}};
      const auto barra = nomeDaLeitura.find('/');
      if (barra == std::string::npos) {
        chamada["name"] = nomeDaLeitura;
      } else {
        chamada["namespace"] = nomeDaLeitura.substr(0, barra);
        chamada["name"] = nomeDaLeitura.substr(barra + 1);
      }
      return respostaResponses(chamada);
    }
    return respostaResponses({{"type", "message"}, {"role", "assistant"}, {"id", "m1"},
                              {"content", json::array({{{"type", "output_text"}, {"text", "Plano: 1. mudar a.txt."}}})}});
  });

  const std::string bin = base + "/bin";
  teste_plano::pacoteCodexFalso(
      base, bin,
      "if [ \"$1\" = --version ]; then exec '" + nativo + "' --version; fi\nshift\nexport OPENAI_API_KEY=sk-teste\n"
      "exec '" + nativo + "' exec -c 'model_provider=\"falso\"' -c 'model_providers.falso.name=\"falso\"' "
      "-c 'model_providers.falso.base_url=\"" + provedor.endereco() + "/v1\"' "
      "-c 'model_providers.falso.env_key=\"OPENAI_API_KEY\"' -c 'model_providers.falso.wire_api=\"responses\"' \"$@\"\n");
  teste_plano::entradaCodexFalsa(base + "/.codex");
  const std::string caminho = std::getenv("PATH"), home = std::getenv("HOME");
  setenv("PATH", (bin + ":/usr/bin:/bin").c_str(), 1);
  setenv("HOME", base.c_str(), 1);
  unsetenv("CODEX_HOME");
  runtime_oficial::instalarTurnoDoRuntimeOficial();

  std::vector<std::string> lidas;
  ChatOptions o;
  o.modoPlano = true;
  o.modoCodigo = true;
  o.projeto = repo;
  o.ferramentasEmprestadas = leiturasReais();
  o.executor = [&](PedidoFerramenta p) -> base::Tarefa<RespostaFerramenta> {
    lidas.push_back(p.nome);
    RespostaFerramenta r;
    r.id = p.id;
    r.nome = p.nome;
    r.ok = true;
    r.texto = ler(repo + "/" + p.argumentos.json().value("caminho", std::string("a.txt")));
    r.rotulo = "Leu a.txt";
    co_return r;
  };
  ProviderProfile perfil("oficial-codex");
  perfil.access = ProviderAccess::contaOficial;
  perfil.runtimeId = "codex";
  std::vector<OutMessage> m;
  m.emplace_back("user", "planeje a mudança de a.txt");
  const auto eventos =
      base::rodar(drenarPlanoReal(registry::transportFor(perfil)->chat("", m, "gpt-falso", o, perfil)));
  setenv("PATH", caminho.c_str(), 1);
  setenv("HOME", home.c_str(), 1);

  std::vector<std::string> ordem;
  for (const auto& e : eventos) {
    if (e.resposta) ordem.push_back("acao:" + e.resposta->nome);
    else if (e.tipo == "delta") ordem.push_back("texto:" + e.texto);
    EXPECT_NE(e.tipo, "error") << e.erro.value_or("");
  }
  ASSERT_FALSE(eventos.empty());
  EXPECT_EQ(eventos.back().tipo, "done");
  EXPECT_EQ(ordem, (std::vector<std::string>{"acao:mcp__zerezi_plano__ler_arquivo", "texto:Plano: 1. mudar a.txt."}));
  EXPECT_EQ(lidas, std::vector<std::string>{"ler_arquivo"}) << "codex read the project through the bridge";
  EXPECT_FALSE(fs::exists(repo + "/hack.txt")) << "the write the model asked for never happened";
  EXPECT_EQ(ler(repo + "/a.txt"), "alfa\n");
  ASSERT_FALSE(pedidos.empty());
  std::vector<std::string> oferecidas = ferramentasDoPedido(pedidos[0]);
  // Besides the bridge: codex's question to the person, and its readers of
  // MCP resources, which reach only the servers lent (the bridge has none).
  const std::vector<std::string> proprias = {"message_user/request_user_input", "list_mcp_resources",
                                             "list_mcp_resource_templates", "read_mcp_resource"};
  for (const auto& n : oferecidas) {
    const bool leitura = n.find("zerezi_plano") != std::string::npos;
    EXPECT_TRUE(leitura || std::find(proprias.begin(), proprias.end(), n) != proprias.end()) << "lent or built in: " << n;
    EXPECT_EQ(n.find("editar_arquivo"), std::string::npos) << n;
  }
  EXPECT_FALSE(nomeDaLeitura.empty()) << testing::PrintToString(oferecidas);
  ASSERT_GE(pedidos.size(), 2u);
  EXPECT_NE(pedidos[1].dump().find("\"c1\""), std::string::npos) << "the refused call was answered to the model";
  fs::remove_all(base);
}

// The gate keeps claude out of plan turns, so its column is checked piece by
// piece with the real program: the host check, and a run with the plan
// command line in which the fake model asks for Write.
TEST(FerramentaReal, ClaudeComAsLinhasDePlanoSoLePelaPonte) {
  const std::string clis = ZEREZI_CLIS_DOS_TESTES;
  if (!std::filesystem::exists(clis + "/claude")) GTEST_SKIP() << "claude not installed (scripts/install-clis.sh)";
  const std::string base = pastaTemporaria("claude_plano_real_");
  const std::string repo = base + "/repo", trabalho = base + "/trabalho";
  fs::create_directories(repo);
  fs::create_directories(trabalho);
  escrever(repo + "/a.txt", "alfa\n");
  base::rodar(runtime_oficial::validarHostPlanoClaude({}, trabalho, clis + "/claude"));

  fakes::ProvedorDeIa provedor;
  std::vector<json> pedidos;
  auto mensagem = [](const json& bloco, const std::string& delta, const char* parada) {
    std::vector<std::string> ev = {
        json{{"type", "message_start"},
             {"message", {{"id", "m1"}, {"type", "message"}, {"role", "assistant"}, {"model", "claude-falso-1"},
                          {"content", json::array()}, {"stop_reason", nullptr},
                          {"usage", {{"input_tokens", 1}, {"output_tokens", 1}}}}}}.dump(),
        json{{"type", "content_block_start"}, {"index", 0}, {"content_block", bloco}}.dump(),
        json{{"type", "content_block_delta"}, {"index", 0},
             {"delta", bloco["type"] == "text" ? json{{"type", "text_delta"}, {"text", delta}}
                                               : json{{"type", "input_json_delta"}, {"partial_json", delta}}}}.dump(),
        json{{"type", "content_block_stop"}, {"index", 0}}.dump(),
        json{{"type", "message_delta"}, {"delta", {{"stop_reason", parada}}}, {"usage", {{"output_tokens", 1}}}}.dump(),
        json{{"type", "message_stop"}}.dump()};
    return fakes::RoteiroDaResposta::emPedacos(fakes::formato::sseAnthropic(ev));
  };
  provedor.responder("POST", "/v1/messages", [&](const fakes::PedidoAoProvedor& p) {
    const json corpo = json::parse(p.corpo, nullptr, false);
    if (!corpo.is_object() || !corpo.value("stream", false))
      return fakes::RoteiroDaResposta::inteira(
          200, json{{"id", "m0"}, {"type", "message"}, {"role", "assistant"}, {"model", "claude-falso-1"},
                    {"content", json::array({{{"type", "text"}, {"text", "ok"}}})}, {"stop_reason", "end_turn"},
                    {"usage", {{"input_tokens", 1}, {"output_tokens", 1}}}}.dump());
    pedidos.push_back(corpo);
    if (pedidos.size() == 1)
      return mensagem({{"type", "tool_use"}, {"id", "tu1"}, {"name", "Write"}, {"input", json::object()}},
                      json{{"file_path", repo + "/b.txt"}, {"content", "novo\n"}}.dump(), "tool_use");
    if (pedidos.size() == 2)
      return mensagem({{"type", "tool_use"}, {"id", "tu2"}, {"name", "mcp__zerezi_plano__ler_arquivo"},
                       {"input", json::object()}},
                      json{{"caminho", "a.txt"}}.dump(), "tool_use");
    return mensagem({{"type", "text"}, {"text", ""}}, "Plano: mudar a.txt.", "end_turn");
  });

  std::vector<std::string> lidas;
  auto quatro = leiturasReais();
  quatro.pop_back();
  auto ponte = runtime_oficial::abrirPonteDoPlano(
      [&](PedidoFerramenta p) -> base::Tarefa<RespostaFerramenta> {
        lidas.push_back(p.nome);
        RespostaFerramenta r;
        r.id = p.id;
        r.ok = true;
        r.texto = ler(repo + "/a.txt");
        co_return r;
      },
      quatro);
  runtime_oficial::PedidoDeInvocacao p;
  p.id = "claude";
  p.modelo = "auto";
  p.prompt = "planeje a mudança de a.txt";
  p.servidores = {runtime_oficial::servidorDaPonteDoPlano(*ponte)};
  p.configuracaoMcp = base + "/mcp.json";
  escrever(p.configuracaoMcp, runtime_oficial::configuracaoMcpDoClaude(p.servidores, ponte->token()), 0600);
  GrupoRuntimePosix::Inicio inicio;
  inicio.programa = clis + "/claude";
  inicio.argumentos = runtime_oficial::argumentosDePlano(p, "");
  inicio.pasta = trabalho;
  inicio.ambiente = {{"HOME", base},
                     {"ANTHROPIC_BASE_URL", provedor.endereco()},
                     {"ANTHROPIC_API_KEY", "sk-teste"},
                     {"DISABLE_TELEMETRY", "1"},
                     {"CLAUDE_CODE_DISABLE_NONESSENTIAL_TRAFFIC", "1"},
                     {"ZEREZI_PONTE_MCP_TOKEN", ponte->token()},
                     {"MCP_TOOL_TIMEOUT", "30000"}};
  auto grupo = GrupoRuntimePosix::iniciar(inicio);
  runtime_oficial::LeitorDaSaida leitor("claude");
  std::string texto;
  const int codigo = base::rodar([&]() -> base::Tarefa<int> {
    while (auto linha = co_await grupo->proximaLinha())
      if (auto d = leitor.interpretar(*linha)) texto += *d;
    co_return co_await grupo->aguardarSaida();
  }());
  EXPECT_EQ(codigo, 0) << grupo->erros();
  EXPECT_NE(texto.find("Plano: mudar a.txt."), std::string::npos) << texto;
  EXPECT_FALSE(fs::exists(repo + "/b.txt")) << "Write was not available";
  EXPECT_EQ(lidas, std::vector<std::string>{"ler_arquivo"});
  ASSERT_FALSE(pedidos.empty());
  for (const auto& n : ferramentasDoPedido(pedidos[0]))
    EXPECT_EQ(n.rfind("mcp__zerezi_plano__", 0), 0u) << "only the bridge's tools are offered: " << n;
  fs::remove_all(base);
}

} // namespace
} // namespace zerezi
