// What a turn hands an installed coding-agent tool (arguments, input, the
// prompt) and what it reads back from its JSON lines.
#include "core/oficial/processo/invocacao_runtime.hpp"

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/oficial/turno/prompt_runtime.hpp"
#include "llm/transportes/llm_transport.hpp"

namespace zerezi::runtime_oficial {
namespace {

using Lista = std::vector<std::string>;

bool contem(const Lista& a, const Lista& trecho) {
  return std::search(a.begin(), a.end(), trecho.begin(), trecho.end()) != a.end();
}
bool tem(const Lista& a, const std::string& x) { return std::find(a.begin(), a.end(), x) != a.end(); }

PedidoDeInvocacao pedido(const std::string& id) {
  PedidoDeInvocacao p;
  p.id = id;
  p.prompt = "faça";
  p.pasta = "/proj";
  p.modoCodigo = true;
  return p;
}

TEST(InvocacaoRuntime, CadaFerramentaRecebeOsArgumentosDoSeuNivelDeAcesso) {
  struct Caso {
    const char* nome;
    PedidoDeInvocacao p;
    Lista presentes;
    Lista ausentes;
  };
  auto com = [](const char* id, auto ajustar) {
    PedidoDeInvocacao p = pedido(id);
    ajustar(p);
    return p;
  };
  const ServidorMcpEmprestado s1{"zerezi_a", "http://127.0.0.1:9/a"}, s2{"zerezi_b", "http://127.0.0.1:9/b"};
  const std::vector<Caso> casos = {
      {"codex completo mas aprovando: nunca o desvio do sandbox",
       com("codex", [](auto& p) { p.acessoCompleto = p.aprovarEdicoes = true; }),
       {"--sandbox", "read-only", "-c", "approval_policy=\"never\""},
       {"--dangerously-bypass-approvals-and-sandbox"}},
      {"codex completo", com("codex", [](auto& p) { p.acessoCompleto = true; }),
       {"--dangerously-bypass-approvals-and-sandbox"}, {"--sandbox"}},
      {"codex edição com esforço e modelo aparado",
       com("codex", [](auto& p) { p.modelo = "  gpt-5  "; p.raciocinio = "off"; }),
       {"--sandbox", "workspace-write", "-C", "/proj", "--model", "gpt-5", "-c", "model_reasoning_effort=minimal"}, {}},
      {"codex com servidor: o token só pelo nome da variável",
       com("codex", [&](auto& p) { p.servidores = {s1}; }),
       {"-c", "mcp_servers.zerezi_a.url=\"http://127.0.0.1:9/a\"", "-c",
        "mcp_servers.zerezi_a.bearer_token_env_var=\"ZEREZI_PONTE_MCP_TOKEN\""},
       {}},
      {"claude completo com dois servidores", com("claude", [&](auto& p) {
         p.acessoCompleto = true;
         p.servidores = {s1, s2};
         p.configuracaoMcp = "/tmp/m/mcp.json";
       }),
       {"--permission-mode", "bypassPermissions", "--mcp-config", "/tmp/m/mcp.json"}, {"--allowedTools"}},
      {"claude leitura sem servidores", com("claude", [](auto& p) { p.modoCodigo = false; }),
       {"--permission-mode", "default", "--disallowedTools", "Edit,Write,NotebookEdit,Bash"}, {"--allowedTools"}},
      {"claude com imagens: o prompt vai pela entrada",
       com("claude", [](auto& p) { p.emLinha = {{"AAAA", "image/png"}}; }),
       {"-p", "--input-format", "stream-json"}, {"faça"}},
      {"gemini completo", com("gemini", [](auto& p) { p.acessoCompleto = true; }), {"--approval-mode", "yolo"}, {}},
      {"qwen-zai edição", com("qwen-zai", [](auto&) {}), {"--include-partial-messages", "--approval-mode", "auto_edit"},
       {}},
      {"muse leitura", com("muse", [](auto& p) { p.modoCodigo = false; }), {"--disable-write", "--disable-shell"}, {}},
      {"modelo auto nunca passa", com("gemini", [](auto& p) { p.modelo = " AUTO "; }), {}, {"--model"}},
  };
  for (const auto& c : casos) {
    const Lista a = argumentosDeExecucao(c.p);
    if (!c.presentes.empty()) {
      EXPECT_TRUE(contem(a, c.presentes)) << c.nome;
    }
    for (const auto& x : c.ausentes) EXPECT_FALSE(tem(a, x)) << c.nome << ": " << x;
  }
}

TEST(InvocacaoRuntime, FormasFixasDasListas) {
  auto codex = argumentosDeExecucao(pedido("codex"));
  EXPECT_EQ(codex.back(), "-") << "codex reads the prompt from stdin";
  EXPECT_EQ(entradaDoRuntime(pedido("codex")), "faça");

  auto copilot = pedido("copilot");
  const Lista a = argumentosDeExecucao(copilot);
  EXPECT_EQ(std::count(a.begin(), a.end(), "--allow-tool"), 14);
  EXPECT_FALSE(tem(a, "shell(npm run test:*)"));

  auto muse = pedido("muse");
  muse.imagens = {"/t/imagem-1.png"};
  EXPECT_EQ(argumentosDeExecucao(muse).back(), "faça");

  auto gemini = pedido("gemini");
  gemini.imagens = {".zerezi-anexos-x/imagem-1.png", ".zerezi-anexos-x/imagem-2.jpg"};
  const Lista g = argumentosDeExecucao(gemini);
  EXPECT_EQ(g[1], "faça\n\n@.zerezi-anexos-x/imagem-1.png\n@.zerezi-anexos-x/imagem-2.jpg");

  auto claude = pedido("claude");
  claude.emLinha = {{"QUJD", "image/png"}};
  EXPECT_EQ(*entradaDoRuntime(claude),
            R"({"type":"user","message":{"role":"user","content":[{"type":"text","text":"faça"},)"
            R"({"type":"image","source":{"type":"base64","media_type":"image/png","data":"QUJD"}}]}})"
            "\n");

  EXPECT_THROW(argumentosDeExecucao(pedido("outro")), std::runtime_error);
  EXPECT_EQ(comando("qwen-deepseek"), "qwen");
  EXPECT_EQ(comando("outro"), "outro");
}

TEST(InvocacaoRuntime, OTokenDaPonteSoNoArquivoDeConfiguracao) {
  const std::string c = configuracaoMcpDoClaude({{"zerezi_a", "http://127.0.0.1:9/a"}}, "segredo");
  EXPECT_EQ(c, R"({"mcpServers":{"zerezi_a":{"headers":{"Authorization":"Bearer segredo"},"type":"http",)"
               R"("url":"http://127.0.0.1:9/a"}}})");
  auto p = pedido("claude");
  p.servidores = {{"zerezi_a", "http://127.0.0.1:9/a"}};
  p.configuracaoMcp = "/tmp/m/mcp.json";
  for (const auto& a : argumentosDeExecucao(p)) EXPECT_EQ(a.find("segredo"), std::string::npos);
}

TEST(InvocacaoRuntime, AsPastasDoQwenSaoUmaPorId) {
  const char* antes = std::getenv("XDG_CONFIG_HOME");
  const std::string guardado = antes ? antes : "";
  setenv("XDG_CONFIG_HOME", "/x", 1);
  auto zai = ambienteDoRuntime("qwen-zai");
  ASSERT_EQ(zai.size(), 2u);
  EXPECT_EQ(zai[0], (std::pair<std::string, std::string>{"QWEN_HOME", "/x/zerezi/runtimes/qwen-zai/home"}));
  EXPECT_NE(ambienteDoRuntime("qwen")[0].second, zai[0].second);
  EXPECT_TRUE(ambienteDoRuntime("codex").empty());
  setenv("XDG_CONFIG_HOME", "", 1);
  EXPECT_EQ(ambienteDoRuntime("qwen")[0].second, std::string(std::getenv("HOME")) + "/.config/zerezi/runtimes/qwen/home");
  if (antes) setenv("XDG_CONFIG_HOME", guardado.c_str(), 1);
  else unsetenv("XDG_CONFIG_HOME");
}

TEST(InvocacaoRuntime, OCurtoContaCaracteres) {
  const std::string quinhentos(500, 'a');
  EXPECT_EQ(curto(quinhentos), quinhentos);
  EXPECT_EQ(curto(quinhentos + "é"), quinhentos + "…");
  std::string acentos;
  for (int i = 0; i < 500; ++i) acentos += "é";
  EXPECT_EQ(curto(acentos), acentos) << "500 characters in 1000 bytes";
}

TEST(SaidaDoRuntime, TextoDeCadaFerramenta) {
  struct Caso {
    const char* id;
    const char* linha;
    const char* texto;
  };
  const Caso casos[] = {
      {"codex", R"({"type":"item.completed","item":{"type":"agent_message","text":"oi"}})", "oi"},
      {"codex", R"({"type":"item.started","item":{"type":"agent_message","text":"oi"}})", ""},
      {"claude", R"({"type":"assistant","message":{"content":[{"type":"text","text":"a"},{"type":"tool_use"},{"type":"text","text":"b"}]}})",
       "a\nb"},
      {"qwen", R"({"type":"assistant","message":{"role":"user","content":"x"}})", ""},
      {"gemini", R"({"type":"message","role":"model","content":"g"})", "g"},
      {"gemini", R"({"type":"message","role":"user","content":"g"})", ""},
      {"copilot", R"({"type":"assistant.message_delta","data":{"content":"c"}})", "c"},
      {"muse", R"({"payload_type":"run.output.delta","payload":{"text":"m"}})", "m"},
      {"codex", "progresso 40%", ""},
      {"codex", "[1,2]", ""},
  };
  for (const auto& c : casos) EXPECT_EQ(textoVisivel(c.id, c.linha), c.texto) << c.id << " " << c.linha;

  EXPECT_EQ(modeloReportado("claude", R"({"type":"assistant","message":{"model":" claude-x "}})"), "claude-x");
  EXPECT_EQ(modeloReportado("claude", R"({"type":"assistant","message":{"model":"<synthetic>"}})"), "");
  EXPECT_EQ(modeloReportado("gemini", R"({"type":"init","model":"gemini-2.5-pro"})"), "gemini-2.5-pro");
  EXPECT_EQ(modeloReportado("codex", R"({"type":"init","model":"x"})"), "");
}

TEST(SaidaDoRuntime, TextoCumulativoSoMostraOQueFaltaEComandosSoNoFim) {
  LeitorDaSaida l("claude");
  EXPECT_EQ(l.interpretar(R"({"type":"assistant","message":{"content":"Olá"}})"), "Olá");
  EXPECT_EQ(l.interpretar(R"({"type":"assistant","message":{"content":"Olá, mundo"}})"), ", mundo");
  EXPECT_EQ(l.interpretar(R"({"type":"assistant","message":{"content":"Outro"}})"), "Outro");
  EXPECT_EQ(l.textoMostrado(), "Olá, mundoOutro");

  LeitorDaSaida c("codex");
  EXPECT_FALSE(c.interpretar(R"({"type":"item.started","item":{"type":"command_execution","command":"ls","exit_code":null}})"));
  EXPECT_TRUE(c.acoesDeComando().empty()) << "a command still running is not recorded";
  c.interpretar(R"({"type":"item.completed","item":{"type":"command_execution","command":" make ","aggregated_output":"erro","exit_code":2}})");
  c.interpretar(R"({"type":"command.completed","command":"ls"})");
  ASSERT_EQ(c.acoesDeComando().size(), 2u);
  EXPECT_EQ(c.acoesDeComando()[0].id, "runtime-command-0");
  EXPECT_EQ(c.acoesDeComando()[0].rotulo, "Comando falhou");
  EXPECT_EQ(c.acoesDeComando()[0].detalhe, "make");
  EXPECT_FALSE(c.acoesDeComando()[0].ok);
  EXPECT_TRUE(c.acoesDeComando()[1].ok) << "completed without an exit code counts as success";
  EXPECT_EQ(c.acoesDeComando()[1].rotulo, "Comando concluído");
}

TEST(SaidaDoRuntime, MensagemDeUmaExecucaoQueFalhou) {
  EXPECT_EQ(mensagemDeFalha("claude", "  \n", 3), "claude encerrou com código 3.");
  EXPECT_EQ(mensagemDeFalha("codex", "  erro x \n", 1), "erro x");
  const std::string g = mensagemDeFalha("gemini", "Error: IneligibleTierError for you", 1);
  EXPECT_NE(g.find("Gemini CLI"), std::string::npos);
  EXPECT_EQ(mensagemDeFalha("codex", "IneligibleTierError", 1), "IneligibleTierError") << "gemini only";
}

TEST(PromptDoRuntime, BlocosENotasDasImagens) {
  std::vector<OutMessage> m;
  m.emplace_back("user", "  veja  ", std::vector<ImagemAnexada>{{"AAA", "image/png"}, {"BBB", "image/bmp"}});
  m.emplace_back("assistant", "   ");
  m.emplace_back("user", "e esta", std::vector<ImagemAnexada>{{"CCC", "image/jpeg"}});
  const auto sel = imagensDoTurno(m);
  ASSERT_EQ(sel.imagens.size(), 2u);
  EXPECT_EQ(sel.imagens[1].rotulo, "Imagem 2");
  const std::string p = prompt(m, systemComAprovacao(std::string("seja breve"), true, false), sel.naoEnviadas,
                               sel.rotulos);
  EXPECT_EQ(p, "[INSTRUÇÃO DO ZEREZI]\nseja breve\n\n"
               "[USER]\nveja\n[imagem anexada nesta mensagem: Imagem 1 — enviada junto com este pedido, na mesma ordem]\n"
               "[1 imagem anexada nesta mensagem não foi reenviada agora; se precisar dela, peça para a pessoa mandar de novo]\n\n"
               "[USER]\ne esta\n[imagem anexada nesta mensagem: Imagem 2 — enviada junto com este pedido, na mesma ordem]");

  std::vector<OutMessage> dez;
  for (int i = 0; i < 10; ++i) dez.emplace_back("user", "x", std::vector<ImagemAnexada>{{"AAA", "image/png"}});
  const auto s10 = imagensDoTurno(dez);
  EXPECT_EQ(s10.imagens.size(), 8u);
  EXPECT_EQ(s10.naoEnviadas.at(0), 1);
  EXPECT_EQ(s10.naoEnviadas.at(1), 1);
  EXPECT_EQ(s10.rotulos.at(2), Lista{"Imagem 1"});
  EXPECT_EQ(prompt({}, "  ", {}, {}), "");
  EXPECT_NE(systemComAprovacao(std::nullopt, true, true).find("zerezi_zerezi_arquivos"), std::string::npos);
}

} // namespace
} // namespace zerezi::runtime_oficial
