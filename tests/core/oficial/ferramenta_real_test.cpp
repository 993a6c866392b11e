// A whole code turn with the real `claude` tool the scripts install from npm,
// pointed by its environment at the loopback Anthropic-format fake: the fake
// asks it to write a file, the turn streams its text, the file reaches the
// turn's checkpoint and the undo removes it.
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "core/checkpoints/checkpoint_runtime_do_turno.hpp"
#include "core/checkpoints/checkpoints.hpp"
#include "core/oficial/conta/conta_do_runtime.hpp"
#include "core/oficial/conta/modelos_do_runtime.hpp"
#include "core/oficial/processo/app_server_codex.hpp"
#include "core/oficial/turno/turno_runtime_oficial.hpp"
#include "core/projetos/projetos.hpp"
#include "data/registros/provider_profile.hpp"
#include "llm/transportes/llm_transport.hpp"
#include "llm/transportes/registry.hpp"
#include "tests/core/checkpoints/apoio_do_cofre.hpp"
#include "tests/fakes/provedor_de_ia.hpp"

namespace zerezi {
namespace {

using namespace teste_cofre;
using nlohmann::json;

base::Tarefa<std::vector<LlmEvent>> drenarTurnoReal(base::Fluxo<LlmEvent> f) {
  std::vector<LlmEvent> r;
  while (auto e = co_await f.proximo()) r.push_back(std::move(*e));
  co_return r;
}

// One streamed Anthropic message: a Write call, or the closing text.
fakes::RoteiroDaResposta mensagemAnthropic(const json& bloco, const std::string& delta, const char* parada) {
  std::vector<std::string> eventos = {
      json{{"type", "message_start"},
           {"message",
            {{"id", "m1"}, {"type", "message"}, {"role", "assistant"}, {"model", "claude-falso-1"},
             {"content", json::array()}, {"stop_reason", nullptr}, {"usage", {{"input_tokens", 1}, {"output_tokens", 1}}}}}}
          .dump(),
      json{{"type", "content_block_start"}, {"index", 0}, {"content_block", bloco}}.dump(),
      json{{"type", "content_block_delta"}, {"index", 0},
           {"delta", bloco["type"] == "text" ? json{{"type", "text_delta"}, {"text", delta}}
                                             : json{{"type", "input_json_delta"}, {"partial_json", delta}}}}
          .dump(),
      json{{"type", "content_block_stop"}, {"index", 0}}.dump(),
      json{{"type", "message_delta"}, {"delta", {{"stop_reason", parada}}}, {"usage", {{"output_tokens", 1}}}}.dump(),
      json{{"type", "message_stop"}}.dump(),
  };
  return fakes::RoteiroDaResposta::emPedacos(fakes::formato::sseAnthropic(eventos));
}

TEST(FerramentaReal, ClaudeContraOFalsoEditaEODesfazerVolta) {
  const std::string clis = ZEREZI_CLIS_DOS_TESTES;
  if (!std::filesystem::exists(clis + "/claude")) GTEST_SKIP() << "claude not installed (scripts/install-clis.sh)";
  const std::string base = pastaTemporaria("claude_real_");
  const std::string repo = base + "/repo";
  fs::create_directories(repo);
  escrever(repo + "/a.txt", "alfa\n");

  fakes::ProvedorDeIa provedor;
  provedor.responder("POST", "/v1/messages", [&](const fakes::PedidoAoProvedor& p) {
    const json corpo = json::parse(p.corpo, nullptr, false);
    if (!corpo.is_object() || !corpo.value("stream", false)) {
      return fakes::RoteiroDaResposta::inteira(
          200, json{{"id", "m0"}, {"type", "message"}, {"role", "assistant"}, {"model", "claude-falso-1"},
                    {"content", json::array({{{"type", "text"}, {"text", "ok"}}})}, {"stop_reason", "end_turn"},
                    {"usage", {{"input_tokens", 1}, {"output_tokens", 1}}}}
                   .dump());
    }
    if (p.corpo.find("\"tool_result\"") != std::string::npos)
      return mensagemAnthropic({{"type", "text"}, {"text", ""}}, "Criei b.txt.", "end_turn");
    return mensagemAnthropic({{"type", "tool_use"}, {"id", "tu1"}, {"name", "Write"}, {"input", json::object()}},
                             json{{"file_path", repo + "/b.txt"}, {"content", "novo\n"}}.dump(), "tool_use");
  });

  const std::string caminho = std::getenv("PATH"), home = std::getenv("HOME");
  setenv("PATH", (clis + ":/usr/local/bin:/usr/bin:/bin").c_str(), 1);
  setenv("HOME", base.c_str(), 1);
  setenv("ANTHROPIC_BASE_URL", provedor.endereco().c_str(), 1);
  setenv("ANTHROPIC_API_KEY", "sk-teste", 1);
  setenv("DISABLE_TELEMETRY", "1", 1);
  setenv("CLAUDE_CODE_DISABLE_NONESSENTIAL_TRAFFIC", "1", 1);
  runtime_oficial::instalarTurnoDoRuntimeOficial();

  Checkpoints cofre(base + "/suporte/checkpoints");
  std::optional<CheckpointDoTurno> guardado;
  auto runtime = std::make_shared<CheckpointRuntimeDoTurno>(
      "turno-claude", [] {}, [&] { return guardado; },
      [&](CheckpointDoTurno c) -> base::Tarefa<void> {
        guardado = std::move(c);
        co_return;
      },
      &cofre);
  ChatOptions o;
  o.modoCodigo = true;
  o.projeto = repo;
  o.prepararCheckpoint = [runtime](std::vector<std::pair<std::string, std::string>> c) { return runtime->preparar(std::move(c)); };
  o.concluirCheckpoint = [runtime](std::vector<ArquivoAlteradoPeloRuntime> lista) {
    std::vector<AlteracaoArquivoRuntime> a;
    for (auto& x : lista) a.push_back({x.caminho, x.antes, x.depois});
    return runtime->concluir(std::move(a));
  };
  ProviderProfile perfil("oficial-claude");
  perfil.access = ProviderAccess::contaOficial;
  perfil.runtimeId = "claude";
  std::vector<OutMessage> m;
  m.emplace_back("user", "crie b.txt");
  const auto eventos = base::rodar(drenarTurnoReal(registry::transportFor(perfil)->chat("", m, "auto", o, perfil)));

  setenv("PATH", caminho.c_str(), 1);
  setenv("HOME", home.c_str(), 1);
  unsetenv("ANTHROPIC_BASE_URL");
  unsetenv("ANTHROPIC_API_KEY");

  std::string texto, modelo;
  std::vector<std::string> acoes;
  for (const auto& e : eventos) {
    if (e.tipo == "delta") texto += e.texto;
    if (e.resposta) acoes.push_back(e.resposta->rotulo);
    if (e.tipo == "modelo_real") modelo = e.texto;
    EXPECT_NE(e.tipo, "error") << e.erro.value_or("");
  }
  EXPECT_EQ(texto, "Criei b.txt.");
  EXPECT_EQ(acoes, std::vector<std::string>{"Criou b.txt"});
  EXPECT_EQ(modelo, "claude-falso-1") << "the model the tool says it ran";
  ASSERT_FALSE(eventos.empty());
  EXPECT_EQ(eventos.back().tipo, "done");
  EXPECT_EQ(ler(repo + "/b.txt"), "novo\n") << "the real tool wrote it";
  ASSERT_TRUE(guardado && guardado->podeDesfazer());
  Projeto projeto;
  projeto.nome = "repo";
  projeto.caminho = repo;
  EXPECT_TRUE(base::rodar(cofre.restaurar(*guardado, &projeto)).concluiu());
  EXPECT_FALSE(fs::exists(repo + "/b.txt"));
  EXPECT_EQ(ler(repo + "/a.txt"), "alfa\n");
  fs::remove_all(base);
}

TEST(FerramentaReal, ClaudeChamaAFerramentaEmprestadaPelaPonte) {
  const std::string clis = ZEREZI_CLIS_DOS_TESTES;
  if (!std::filesystem::exists(clis + "/claude")) GTEST_SKIP() << "claude not installed (scripts/install-clis.sh)";
  const std::string base = pastaTemporaria("claude_ponte_");
  fakes::ProvedorDeIa provedor;
  std::string resultadoVisto;
  provedor.responder("POST", "/v1/messages", [&](const fakes::PedidoAoProvedor& p) {
    const json corpo = json::parse(p.corpo, nullptr, false);
    if (!corpo.is_object() || !corpo.value("stream", false))
      return fakes::RoteiroDaResposta::inteira(
          200, json{{"id", "m0"}, {"type", "message"}, {"role", "assistant"}, {"model", "claude-falso-1"},
                    {"content", json::array({{{"type", "text"}, {"text", "ok"}}})}, {"stop_reason", "end_turn"},
                    {"usage", {{"input_tokens", 1}, {"output_tokens", 1}}}}
                   .dump());
    if (p.corpo.find("\"tool_result\"") != std::string::npos) {
      resultadoVisto = p.corpo;
      return mensagemAnthropic({{"type", "text"}, {"text", ""}}, "São 12:00.", "end_turn");
    }
    return mensagemAnthropic(
        {{"type", "tool_use"}, {"id", "tu1"}, {"name", "mcp__zerezi_zerezi__ver_hora"}, {"input", json::object()}},
        json{{"fuso", "UTC"}}.dump(), "tool_use");
  });
  const std::string caminho = std::getenv("PATH"), home = std::getenv("HOME");
  setenv("PATH", (clis + ":/usr/local/bin:/usr/bin:/bin").c_str(), 1);
  setenv("HOME", base.c_str(), 1);
  setenv("ANTHROPIC_BASE_URL", provedor.endereco().c_str(), 1);
  setenv("ANTHROPIC_API_KEY", "sk-teste", 1);
  setenv("DISABLE_TELEMETRY", "1", 1);
  setenv("CLAUDE_CODE_DISABLE_NONESSENTIAL_TRAFFIC", "1", 1);
  runtime_oficial::instalarTurnoDoRuntimeOficial();

  std::vector<PedidoFerramenta> chamadas;
  ChatOptions o;
  o.ferramentasEmprestadas = {{"ver_hora", "A hora de agora.",
                               ValorJson(nlohmann::ordered_json::parse(
                                   R"({"type":"object","properties":{"fuso":{"type":"string"}}})"))}};
  o.executor = [&](PedidoFerramenta p) -> base::Tarefa<RespostaFerramenta> {
    chamadas.push_back(p);
    RespostaFerramenta r;
    r.id = p.id;
    r.nome = p.nome;
    r.ok = true;
    r.texto = "12:00 em " + p.argumentos.json().value("fuso", std::string("?"));
    r.rotulo = "Viu a hora";
    co_return r;
  };
  ProviderProfile perfil("oficial-claude");
  perfil.access = ProviderAccess::contaOficial;
  perfil.runtimeId = "claude";
  std::vector<OutMessage> m;
  m.emplace_back("user", "que horas são?");
  const auto eventos = base::rodar(drenarTurnoReal(registry::transportFor(perfil)->chat("", m, "auto", o, perfil)));
  setenv("PATH", caminho.c_str(), 1);
  setenv("HOME", home.c_str(), 1);
  unsetenv("ANTHROPIC_BASE_URL");
  unsetenv("ANTHROPIC_API_KEY");

  ASSERT_EQ(chamadas.size(), 1u) << "the tool called the lent tool over the bridge";
  EXPECT_EQ(chamadas[0].nome, "ver_hora");
  EXPECT_NE(resultadoVisto.find("12:00 em UTC"), std::string::npos) << "its result went back to the model";
  std::vector<std::string> ordem;
  for (const auto& e : eventos) {
    if (e.resposta) ordem.push_back("acao:" + e.resposta->rotulo);
    if (e.tipo == "delta") ordem.push_back("texto:" + e.texto);
    EXPECT_NE(e.tipo, "error") << e.erro.value_or("");
  }
  EXPECT_EQ(ordem, (std::vector<std::string>{"acao:Viu a hora", "texto:São 12:00."}))
      << "the result shows before the text written after it";
  fs::remove_all(base);
}

// codex reads its provider from its own configuration folder; the fake
// speaks the OpenAI Responses stream it asks for.
TEST(FerramentaReal, CodexContraOFalsoOpenAiMostraOTexto) {
  const std::string clis = ZEREZI_CLIS_DOS_TESTES;
  if (!std::filesystem::exists(clis + "/codex")) GTEST_SKIP() << "codex not installed (scripts/install-clis.sh)";
  const std::string base = pastaTemporaria("codex_real_");
  fakes::ProvedorDeIa provedor;
  auto evento = [](const json& j) { return "event: " + j["type"].get<std::string>() + "\ndata: " + j.dump() + "\n\n"; };
  provedor.responder(
      "POST", "/v1/responses",
      fakes::RoteiroDaResposta::emPedacos(
          {evento({{"type", "response.created"}, {"response", {{"id", "r1"}}}}),
           evento({{"type", "response.output_item.done"},
                   {"item",
                    {{"type", "message"}, {"role", "assistant"}, {"id", "msg1"},
                     {"content", json::array({{{"type", "output_text"}, {"text", "Olá do falso."}}})}}}}),
           evento({{"type", "response.completed"},
                   {"response", {{"id", "r1"}, {"usage", {{"input_tokens", 1}, {"output_tokens", 1}, {"total_tokens", 2}}}}}})}));
  fs::create_directories(base + "/codex");
  escrever(base + "/codex/config.toml", "model_provider = \"falso\"\nmodel = \"gpt-falso\"\n[model_providers.falso]\n"
                                        "name = \"falso\"\nbase_url = \"" + provedor.endereco() + "/v1\"\n"
                                        "env_key = \"OPENAI_API_KEY\"\nwire_api = \"responses\"\n");
  const std::string caminho = std::getenv("PATH"), home = std::getenv("HOME");
  setenv("PATH", (clis + ":/usr/local/bin:/usr/bin:/bin").c_str(), 1);
  setenv("HOME", base.c_str(), 1);
  setenv("CODEX_HOME", (base + "/codex").c_str(), 1);
  setenv("OPENAI_API_KEY", "sk-teste", 1);
  runtime_oficial::instalarTurnoDoRuntimeOficial();
  ProviderProfile perfil("oficial-codex");
  perfil.access = ProviderAccess::contaOficial;
  perfil.runtimeId = "codex";
  std::vector<OutMessage> m;
  m.emplace_back("user", "diga olá");
  const auto eventos =
      base::rodar(drenarTurnoReal(registry::transportFor(perfil)->chat("", m, "auto", ChatOptions{}, perfil)));
  setenv("PATH", caminho.c_str(), 1);
  setenv("HOME", home.c_str(), 1);
  unsetenv("CODEX_HOME");
  unsetenv("OPENAI_API_KEY");

  std::string texto;
  for (const auto& e : eventos) {
    if (e.tipo == "delta") texto += e.texto;
    EXPECT_NE(e.tipo, "error") << e.erro.value_or("");
  }
  EXPECT_EQ(texto, "Olá do falso.");
  ASSERT_FALSE(eventos.empty());
  EXPECT_EQ(eventos.back().tipo, "done");
  bool pedidoComOPrompt = false;
  for (const auto& p : provedor.pedidos()) pedidoComOPrompt |= p.corpo.find("diga olá") != std::string::npos;
  EXPECT_TRUE(pedidoComOPrompt) << "the prompt went to the tool on its standard input";
  fs::remove_all(base);
}

TEST(FerramentaReal, OAppServerDoCodexDizQueNinguemEntrou) {
  const std::string clis = ZEREZI_CLIS_DOS_TESTES;
  if (!std::filesystem::exists(clis + "/codex")) GTEST_SKIP() << "codex not installed (scripts/install-clis.sh)";
  const std::string base = pastaTemporaria("codex_app_server_");
  setenv("CODEX_HOME", base.c_str(), 1);
  auto r = base::rodar(runtime_oficial::conversarComAppServerCodex(clis + "/codex", "account/read",
                                                                   {{"refreshToken", false}}, std::chrono::seconds(8)));
  unsetenv("CODEX_HOME");
  ASSERT_TRUE(r);
  ASSERT_TRUE((*r)["result"].is_object());
  EXPECT_TRUE((*r)["result"]["account"].is_null()) << r->dump();
  fs::remove_all(base);
}

TEST(FerramentaReal, StateSignInAndModelsOfTheRealToolsSignedOut) {
  const std::string clis = ZEREZI_CLIS_DOS_TESTES;
  if (!std::filesystem::exists(clis + "/codex") || !std::filesystem::exists(clis + "/claude"))
    GTEST_SKIP() << "codex or claude not installed (scripts/install-clis.sh)";
  const std::string base = pastaTemporaria("runtime_conta_real_");
  const std::string caminho = std::getenv("PATH"), home = std::getenv("HOME");
  setenv("PATH", (clis + ":/usr/local/bin:/usr/bin:/bin").c_str(), 1);
  setenv("HOME", base.c_str(), 1);
  setenv("CODEX_HOME", (base + "/codex").c_str(), 1);
  fs::create_directories(base + "/codex");
  const auto codex = base::rodar(RuntimeOficial::estado("codex"));
  const auto claude = base::rodar(RuntimeOficial::estado("claude"));
  ProviderProfile perfil("oficial-codex");
  perfil.access = ProviderAccess::contaOficial;
  perfil.runtimeId = "codex";
  const auto modelos = base::rodar(modelosDoRuntime(perfil));
  std::optional<InicioLoginOficial> login;
  std::string falhaDoLogin;
  try {
    login = base::rodar(RuntimeOficial::iniciarLogin("codex"));
  } catch (const std::exception& e) {
    falhaDoLogin = e.what();
  }
  const bool pendente = RuntimeOficial::loginCodexPendente();
  RuntimeOficial::encerrarLoginCodex();
  setenv("PATH", caminho.c_str(), 1);
  setenv("HOME", home.c_str(), 1);
  unsetenv("CODEX_HOME");

  EXPECT_TRUE(codex.instalado);
  EXPECT_FALSE(codex.conectado);
  EXPECT_EQ(codex.mensagem, "Cliente Codex instalado; conta ainda não conectada.");
  EXPECT_TRUE(claude.instalado);
  EXPECT_FALSE(claude.podeExecutar());
  EXPECT_EQ(claude.mensagem, "Conta não conectada.") << "its JSON says loggedIn false";
  // codex lists the models it ships with even before a sign-in.
  ASSERT_FALSE(modelos.empty());
  EXPECT_EQ(perfil.model, perfil.modelInfo.json()["_padrao_da_conta"]) << "the account default was adopted";
  EXPECT_TRUE(perfil.modelInfo.json()[modelos.front()]["display_name"].is_string());
  ASSERT_TRUE(login) << falhaDoLogin;
  ASSERT_TRUE(login->url);
  EXPECT_EQ(login->url->rfind("https://", 0), 0u) << *login->url;
  EXPECT_TRUE(pendente) << "the app-server stays to finish the sign-in";
  EXPECT_FALSE(RuntimeOficial::loginCodexPendente());
  fs::remove_all(base);
}

} // namespace
} // namespace zerezi
