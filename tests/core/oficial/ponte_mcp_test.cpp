// The per-turn MCP bridge spoken to over real HTTP (curl on loopback): one
// server per group behind the path secret, the JSON-RPC answers, the file
// tools lent for approval before writing, and images in results.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "base/processo.hpp"
#include "base/tarefa.hpp"
#include "core/oficial/turno/ponte_mcp_runtime.hpp"
#include "data/registros/valor_json.hpp"
#include "llm/transportes/llm_transport.hpp"
#include "tests/comum/json_aninhado.hpp"

namespace zerezi {
namespace {

using nlohmann::json;

struct RespostaHttpDaPonte {
  std::string corpo;
  int status = 0;
};

RespostaHttpDaPonte pedirAPonte(const std::string& url, const std::string& token, const std::string& corpo,
                                const std::string& metodo = "POST", const std::vector<std::string>& cabecalhos = {}) {
  std::vector<std::string> a = {"curl", "-s", "-o", "-", "-w", "\n%{http_code}", "-X", metodo,
                                "-H", "Content-Type: application/json", "--data-binary", corpo};
  for (const auto& c : cabecalhos) a.insert(a.end(), {"-H", c});
  if (!token.empty()) {
    a.push_back("-H");
    a.push_back("Authorization: Bearer " + token);
  }
  a.push_back(url);
  auto curl = base::executarProcesso(a);
  const std::string s = base::rodar(std::move(curl)).saida;
  const auto fim = s.rfind('\n');
  return {s.substr(0, fim), std::stoi(s.substr(fim + 1))};
}

FerramentaSpec specDaPonte(const std::string& nome) { return {nome, "Descrição de " + nome, ValorJson()}; }

TEST(PonteMcpDoRuntime, OneServerPerGroupBehindThePathSecret) {
  std::vector<std::string> chamadas;
  auto ponte = PonteMcpDoRuntime::abrir(
      {specDaPonte("mcp__git__status"), specDaPonte("ver_hora"), specDaPonte("mcp__git__log__curto"),
       specDaPonte("mcp__sem_ferramenta__"), specDaPonte("mcp__web__buscar")},
      [&](PedidoFerramenta p) -> base::Tarefa<RespostaFerramenta> {
        chamadas.push_back(p.id + " " + p.nome + " " + p.argumentos.json().dump());
        RespostaFerramenta r;
        r.ok = p.nome != "mcp__web__buscar";
        r.texto = "feito";
        if (p.nome == "mcp__git__status") r.imagens.push_back({"aW1n", "image/png"});
        co_return r;
      });
  ASSERT_TRUE(ponte);
  EXPECT_EQ(ponte->slugs(), (std::vector<std::string>{"git", "zerezi", "web"}));
  const std::string git = ponte->urlDe("git");
  const auto partes = git.substr(std::string("http://127.0.0.1:").size());
  const std::string segredo = partes.substr(partes.find('/') + 1, 48);
  EXPECT_EQ(segredo.find_first_not_of("0123456789abcdef"), std::string::npos) << git;
  EXPECT_EQ(git.substr(git.size() - 4), "/git");
  EXPECT_EQ(ponte->token().size(), 64u);
  ASSERT_EQ(ponte->servidores().size(), 3u);
  EXPECT_EQ(ponte->servidores()[0].nome, "zerezi_git");
  EXPECT_EQ(ponte->servidores()[0].endereco, git);
  const std::string raiz = git.substr(0, git.size() - 4 - 49);

  const std::string token = ponte->token();
  struct Caso {
    const char* nome;
    std::string url;
    std::string token;
    std::string metodo;
    std::string corpo;
    int status;
    std::string resposta; // empty: no body
  };
  const std::vector<Caso> casos = {
      {"wrong secret", raiz + "/" + std::string(48, 'a') + "/git", token, "POST", "{}", 404, ""},
      {"unknown slug", raiz + "/" + segredo + "/outro", token, "POST", "{}", 404, ""},
      {"extra segment", git + "/mais", token, "POST", "{}", 404, ""},
      {"no token", git, "", "POST", "{}", 401, ""},
      {"DELETE", git, token, "DELETE", "", 200, ""},
      {"GET", git, token, "GET", "", 405, ""},
      {"not JSON", git, token, "POST", "{x", 200,
       R"({"error":{"code":-32700,"message":"JSON inválido"},"id":null,"jsonrpc":"2.0"})"},
      // 60,000 levels: enough to overflow the echo once, within what one curl argument may carry.
      {"an id nested too deep", git, token, "POST", R"({"method":"ping","id":)" + jsonAninhado(60000) + "}", 200,
       R"({"error":{"code":-32700,"message":"JSON inválido"},"id":null,"jsonrpc":"2.0"})"},
      {"a number", git, token, "POST", "3", 400, ""},
      {"a notification", git, token, "POST", R"({"method":"tools/call","params":{"name":"status"}})", 202, ""},
      {"ping", git, token, "POST", R"({"id":"p","method":"ping"})", 200, R"({"id":"p","jsonrpc":"2.0","result":{}})"},
      {"unknown method", git, token, "POST", R"({"id":1,"method":"resources/list"})", 200,
       R"({"error":{"code":-32601,"message":"Método não suportado: resources/list"},"id":1,"jsonrpc":"2.0"})"},
      {"a tool of another group", git, token, "POST",
       R"({"id":2,"method":"tools/call","params":{"name":"buscar"}})", 200,
       R"({"error":{"code":-32602,"message":"Ferramenta desconhecida: buscar"},"id":2,"jsonrpc":"2.0"})"},
      {"a call with an image", git, token, "POST",
       R"({"id":3,"method":"tools/call","params":{"name":"status","arguments":{"curto":true}}})", 200,
       R"({"id":3,"jsonrpc":"2.0","result":{"content":[{"text":"feito","type":"text"},)"
       R"({"data":"aW1n","mimeType":"image/png","type":"image"}],"isError":false}})"},
      {"a batch", ponte->urlDe("web"), token, "POST",
       R"([{"id":4,"method":"tools/call","params":{"name":"buscar","arguments":[1]}},{"method":"x"},5,)"
       R"({"id":6,"method":"initialize","params":{"protocolVersion":"2024-11-05"}}])",
       200,
       R"([{"id":4,"jsonrpc":"2.0","result":{"content":[{"text":"feito","type":"text"}],"isError":true}},)"
       R"({"id":6,"jsonrpc":"2.0","result":{"capabilities":{"tools":{"listChanged":false}},)"
       R"("protocolVersion":"2024-11-05","serverInfo":{"name":"zerezi-web","version":"1"}}}])"},
      {"a batch of notifications", git, token, "POST", R"([{"method":"a"}])", 202, ""},
      {"no method", git, token, "POST", R"({"id":8,"params":{}})", 200,
       R"({"error":{"code":-32600,"message":"Pedido inválido"},"id":8,"jsonrpc":"2.0"})"},
      {"an answer the bridge never asked for", git, token, "POST", R"({"id":9,"result":{}})", 202, ""},
  };
  // The version asked when the bridge speaks it, else the newest it speaks.
  const std::vector<std::pair<std::string, std::string>> versoes = {
      {R"("protocolVersion":"2025-06-18")", "2025-06-18"}, {R"("protocolVersion":"2025-11-25")", "2025-11-25"},
      {R"("protocolVersion":"2099-01-01")", "2025-11-25"}, {R"("protocolVersion":20250618)", "2025-11-25"},
      {R"("capabilities":{})", "2025-03-26"},
  };
  for (const auto& [params, versao] : versoes) {
    const auto r = pedirAPonte(git, token, R"({"id":10,"method":"initialize","params":{)" + params + "}}");
    EXPECT_EQ(json::parse(r.corpo, nullptr, false)["result"]["protocolVersion"], versao) << params << ": " << r.corpo;
  }
  for (const auto& c : casos) {
    const auto r = pedirAPonte(c.url, c.token, c.corpo, c.metodo);
    EXPECT_EQ(r.status, c.status) << c.nome;
    if (c.resposta.empty()) {
      EXPECT_EQ(r.corpo, "") << c.nome;
    } else {
      EXPECT_EQ(json::parse(r.corpo, nullptr, false), json::parse(c.resposta)) << c.nome << ": " << r.corpo;
    }
  }
  EXPECT_EQ(chamadas, (std::vector<std::string>{"runtime-mcp-0 mcp__git__status {\"curto\":true}",
                                                "runtime-mcp-1 mcp__web__buscar {}"}))
      << "only real calls ran, numbered in order, arguments that are no object as {}";
  EXPECT_EQ(ponte->retirarRespostas().size(), 2u);
  EXPECT_TRUE(ponte->retirarRespostas().empty());

  const auto lista = pedirAPonte(git, token, R"({"id":7,"method":"tools/list"})");
  EXPECT_EQ(json::parse(lista.corpo)["result"]["tools"],
            json::parse(R"([{"name":"status","description":"Descrição de mcp__git__status",
                              "inputSchema":{"type":"object","properties":{}}},
                             {"name":"log__curto","description":"Descrição de mcp__git__log__curto",
                              "inputSchema":{"type":"object","properties":{}}}])"));

  EXPECT_FALSE(PonteMcpDoRuntime::abrir({specDaPonte("mcp__x")}, {})) << "nothing to lend, no socket";
  EXPECT_FALSE(partesDoNomeDaPonte("mcp____x"));
  EXPECT_FALSE(partesDoNomeDaPonte("mcp__" + std::string(61, 's') + "__x"));
  EXPECT_FALSE(partesDoNomeDaPonte("mcp__a b__x"));
}

TEST(PonteMcpDoRuntime, PagesAndOtherHostsAreRefusedBeforeTheBody) {
  int chamadas = 0;
  auto ponte = PonteMcpDoRuntime::abrir({specDaPonte("ver_hora")}, [&](PedidoFerramenta) -> base::Tarefa<RespostaFerramenta> {
    ++chamadas;
    co_return RespostaFerramenta{};
  });
  ASSERT_TRUE(ponte);
  const std::string url = ponte->urlDe("zerezi");
  const std::string porta = url.substr(17, url.find('/', 17) - 17);
  const std::string chamada = R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"ver_hora"}})";
  struct Caso {
    const char* nome;
    std::vector<std::string> cabecalhos;
    int status;
  };
  const std::vector<Caso> casos = {
      {"a page of another site", {"Origin: https://mal.exemplo"}, 403},
      {"a page on another local port", {"Origin: http://127.0.0.1:1"}, 403},
      {"a sandboxed page", {"Origin: null"}, 403},
      {"a rebound name", {"Host: mal.exemplo:" + porta}, 403},
      {"a port forwarded from a server", {"Host: 127.0.0.1:40999"}, 200},
      {"the bridge's own origin", {"Origin: http://127.0.0.1:" + porta}, 200},
      {"no origin", {}, 200},
  };
  int aceitos = 0;
  for (const auto& c : casos) {
    EXPECT_EQ(pedirAPonte(url, ponte->token(), chamada, "POST", c.cabecalhos).status, c.status) << c.nome;
    if (c.status == 200) ++aceitos;
  }
  EXPECT_EQ(chamadas, aceitos);
  EXPECT_EQ(pedirAPonte(url, ponte->token() + " ", chamada).status, 401);
  EXPECT_EQ(pedirAPonte(url, "", chamada).status, 401);
}

TEST(PonteMcpDoRuntime, FileToolsLentForApprovalGoToTheirOwnExecutor) {
  std::vector<std::string> doTurno, deArquivo;
  bool cofreAberto = true;
  ChatOptions o;
  o.modoCodigo = true;
  o.aprovarAntesDeGravar = true;
  o.ferramentasEmprestadas = {specDaPonte("mcp__git__status")};
  o.executor = [&](PedidoFerramenta p) -> base::Tarefa<RespostaFerramenta> {
    doTurno.push_back(p.nome);
    RespostaFerramenta r;
    r.ok = true;
    co_return r;
  };
  o.ferramentasDeGravacao = {specDaPonte("escrever_arquivo"), specDaPonte("ler_arquivo")};
  o.executarGravacao = [&](PedidoFerramenta p) -> base::Tarefa<RespostaFerramenta> {
    deArquivo.push_back(p.id + " " + p.nome + " " + p.argumentos.json().dump());
    RespostaFerramenta r;
    r.ok = true;
    r.texto = "gravado";
    co_return r;
  };
  o.validarCofre = [&]() -> base::Tarefa<void> {
    if (!cofreAberto) throw std::runtime_error("project_mismatch");
    co_return;
  };
  EXPECT_FALSE(abrirPonteDoTurno("gemini", o)) << "only codex and claude get servers";
  auto ponte = abrirPonteDoTurno("codex", o);
  ASSERT_TRUE(ponte);
  EXPECT_EQ(ponte->slugs(), (std::vector<std::string>{"git", "zerezi_arquivos"}));
  EXPECT_EQ(ponte->servidores()[1].nome, "zerezi_zerezi_arquivos");
  const std::string arquivos = ponte->urlDe("zerezi_arquivos");
  const auto chamar = [&](const std::string& nome) {
    return json::parse(pedirAPonte(arquivos, ponte->token(),
                                   R"({"id":1,"method":"tools/call","params":{"name":")" + nome +
                                       R"(","arguments":{"caminho":"a.txt"}}})")
                           .corpo);
  };
  const auto gravou = chamar("escrever_arquivo");
  EXPECT_EQ(gravou["result"]["isError"], false) << gravou.dump();
  EXPECT_EQ(gravou["result"]["content"][0]["text"], "gravado");
  EXPECT_EQ(deArquivo, std::vector<std::string>{"runtime-mcp-0 escrever_arquivo {\"caminho\":\"a.txt\"}"})
      << "the bare name, the same id";
  EXPECT_TRUE(doTurno.empty());

  cofreAberto = false;
  const auto recusada = chamar("ler_arquivo");
  EXPECT_EQ(recusada["result"]["isError"], true);
  EXPECT_EQ(recusada["result"]["content"][0]["text"], "A ferramenta falhou: project_mismatch");
  EXPECT_EQ(deArquivo.size(), 1u) << "a closed vault runs nothing";
  const auto respostas = ponte->retirarRespostas();
  ASSERT_EQ(respostas.size(), 2u);
  EXPECT_EQ(respostas[1].rotulo, "Falhou ler_arquivo");
  EXPECT_EQ(respostas[1].id, "runtime-mcp-1");

  // Without approval before writing the file tools stay home.
  o.aprovarAntesDeGravar = false;
  auto semAprovacao = abrirPonteDoTurno("claude", o);
  ASSERT_TRUE(semAprovacao);
  EXPECT_EQ(semAprovacao->slugs(), std::vector<std::string>{"git"});
  o.executor = nullptr;
  EXPECT_FALSE(abrirPonteDoTurno("claude", o)) << "no executor, nothing lent";
}

TEST(PonteMcpDoRuntime, ApprovalBeforeWritingOnlyForAToolThatWritesThroughTheBridge) {
  const auto executor = [](PedidoFerramenta) -> base::Tarefa<RespostaFerramenta> { co_return RespostaFerramenta{}; };
  const auto passo = [](std::vector<std::pair<std::string, std::string>>) -> base::Tarefa<void> { co_return; };
  const auto fim = [](std::vector<ArquivoAlteradoPeloRuntime>) -> base::Tarefa<void> { co_return; };
  struct Caso {
    const char* nome;
    const char* id;
    std::function<void(ChatOptions&)> mudar;
    std::string recusa; // empty: accepted
  };
  const std::string semAprovacao =
      "Este cliente não oferece aprovação de arquivos pelo aplicativo. Escolha um cliente compatível antes de gravar.";
  const std::vector<Caso> casos = {
      {"outside code mode", "gemini", [](ChatOptions& o) { o.modoCodigo = false; }, ""},
      {"codex with its file tools", "codex", [](ChatOptions&) {}, ""},
      {"gemini cannot", "gemini", [](ChatOptions&) {}, semAprovacao},
      {"no file tools", "claude", [](ChatOptions& o) { o.ferramentasDeGravacao.clear(); }, semAprovacao},
      {"no executor", "claude", [](ChatOptions& o) { o.executor = nullptr; }, semAprovacao},
      {"approval off", "copilot", [](ChatOptions& o) { o.aprovarAntesDeGravar = false; }, ""},
      {"half the checkpoint", "codex", [&](ChatOptions& o) { o.concluirCheckpoint = nullptr; },
       "A proteção de arquivos está incompleta."},
  };
  for (const auto& c : casos) {
    ChatOptions o;
    o.modoCodigo = true;
    o.aprovarAntesDeGravar = true;
    o.executor = executor;
    o.ferramentasDeGravacao = {specDaPonte("escrever_arquivo")};
    o.prepararCheckpoint = passo;
    o.concluirCheckpoint = fim;
    c.mudar(o);
    try {
      validarRevisaoDoRuntime(c.id, o);
      EXPECT_EQ(c.recusa, "") << c.nome;
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(e.what(), c.recusa) << c.nome;
    }
  }
}

} // namespace
} // namespace zerezi
