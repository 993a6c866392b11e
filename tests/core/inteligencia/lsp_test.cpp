// The language-server client's own parts: rename edits applied in memory,
// the summaries for the model, the messages when no server serves a file,
// and the framing against a scripted server that misbehaves on purpose.
#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "core/inteligencia/lsp.hpp"
#include "core/inteligencia/lsp_resumo.hpp"
#include "core/inteligencia/lsp_sessao.hpp"
#include "tests/comum/json_aninhado.hpp"

namespace zerezi {
namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

ordered_json lspEdicao(int l1, int c1, int l2, int c2, const std::string& novo) {
  return {{"range", {{"start", {{"line", l1}, {"character", c1}}}, {"end", {{"line", l2}, {"character", c2}}}}},
          {"newText", novo}};
}

TEST(LspEdicoes, AplicaDoFimParaOInicioComBomCrlfEUtf16) {
  struct Caso {
    const char* nome;
    std::string texto;
    ordered_json edicoes;
    std::string esperado;
  };
  const Caso casos[] = {
      {"encostadas", "abcdef", ordered_json::array({lspEdicao(0, 0, 0, 2, "X"), lspEdicao(0, 2, 0, 4, "Y")}), "XYef"},
      {"crlf conta uma quebra e o novo texto ganha crlf", "a\r\nbc\r\n",
       ordered_json::array({lspEdicao(1, 1, 1, 2, "1\n2")}), "a\r\nb1\r\n2\r\n"},
      {"bom fica e não conta", "\xEF\xBB\xBFxy", ordered_json::array({lspEdicao(0, 0, 0, 1, "z")}),
       "\xEF\xBB\xBFzy"},
      {"coluna além da linha para no fim dela", "ab\ncd", ordered_json::array({lspEdicao(0, 9, 0, 9, "!")}),
       "ab!\ncd"},
      {"um emoji vale duas unidades", "\xF0\x9F\x98\x80x", ordered_json::array({lspEdicao(0, 2, 0, 3, "y")}),
       "\xF0\x9F\x98\x80y"},
      {"última linha depois da quebra final", "a\n", ordered_json::array({lspEdicao(1, 0, 1, 0, "b")}), "a\nb"},
  };
  for (const auto& c : casos) EXPECT_EQ(Lsp::aplicarEdicoes(c.texto, c.edicoes), c.esperado) << c.nome;

  struct Falha {
    ordered_json edicoes;
    const char* erro;
  };
  const Falha falhas[] = {
      {ordered_json::array({lspEdicao(0, 0, 0, 3, "X"), lspEdicao(0, 2, 0, 4, "Y")}), "Edições LSP sobrepostas."},
      {ordered_json::array({lspEdicao(0, 3, 0, 1, "X")}), "Intervalo LSP inválido."},
      {ordered_json::array({lspEdicao(5, 0, 5, 0, "X")}), "Linha LSP fora do arquivo."},
      {ordered_json::array({lspEdicao(-1, 0, 0, 0, "X")}), "Posição LSP inválida."},
  };
  for (const auto& f : falhas) {
    try {
      Lsp::aplicarEdicoes("abcdef", f.edicoes);
      ADD_FAILURE() << f.erro;
    } catch (const ErroDeFormatoLsp& e) {
      EXPECT_STREQ(e.what(), f.erro);
    }
  }
}

class LspComPasta : public ::testing::Test {
protected:
  void SetUp() override {
    char* p = g_dir_make_tmp("lsp-XXXXXX", nullptr);
    raiz = p;
    g_free(p);
    fs::create_directories(raiz + "/proj");
  }
  void TearDown() override {
    Lsp::acharExecutavel = acharAntes;
    fs::remove_all(raiz);
  }
  void escrever(const std::string& nome, const std::string& texto) {
    std::ofstream(raiz + "/" + nome, std::ios::binary) << texto;
  }
  std::string uri(const std::string& nome) { return "file://" + raiz + "/" + nome; }

  std::string raiz;
  decltype(Lsp::acharExecutavel) acharAntes = Lsp::acharExecutavel;
};

TEST_F(LspComPasta, MaterializaDocumentChangesPorCimaDeChangesERecusaForaDoProjeto) {
  escrever("proj/a.c", "int a;\n");
  escrever("proj/b.c", "int a2;\n");
  ordered_json r = {{"changes", {{uri("proj/a.c"), ordered_json::array({lspEdicao(0, 4, 0, 5, "velho")})},
                                 {uri("proj/b.c"), ordered_json::array({lspEdicao(0, 4, 0, 5, "b")})}}},
                    {"documentChanges", ordered_json::array({{{"kind", "rename"}, {"oldUri", "x"}, {"newUri", "y"}},
                                                             {{"textDocument", {{"uri", uri("proj/a.c")}}},
                                                              {"edits", ordered_json::array({lspEdicao(0, 4, 0, 5, "z")})}}})}};
  const auto e = Lsp::materializarEdicoes(raiz + "/proj", r);
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].caminho, raiz + "/proj/a.c");
  EXPECT_EQ(e[0].texto, "int z;\n");
  EXPECT_EQ(e[1].texto, "int b2;\n");
  EXPECT_TRUE(Lsp::materializarEdicoes(raiz + "/proj", nullptr).empty());

  escrever("irma.c", "x");
  fs::create_symlink(raiz + "/irma.c", raiz + "/proj/atalho.c");
  struct Caso {
    std::string uri;
    std::string erro;
  };
  for (const auto& c : {Caso{uri("irma.c"), "O servidor tentou editar fora do projeto: " + raiz + "/irma.c"},
                        Caso{uri("proj/atalho.c"), "O servidor tentou editar fora do projeto: " + raiz + "/irma.c"},
                        Caso{"https://exemplo.com/a.c", "O servidor tentou editar um endereço não local."}}) {
    try {
      Lsp::materializarEdicoes(raiz + "/proj", {{"changes", {{c.uri, ordered_json::array()}}}});
      ADD_FAILURE() << c.erro;
    } catch (const ErroDeEstadoLsp& x) {
      EXPECT_EQ(x.what(), c.erro);
    }
  }
}

TEST_F(LspComPasta, ResumosDeDescricaoDefinicaoEChamadas) {
  EXPECT_EQ(ResumoLsp::descricao({{"contents", ordered_json::array({{{"language", "c"}, {"value", "int x"}},
                                                                     "texto\n\n\n\nfim"})}},
                                 "s"),
            "Descrição (s):\n```c\nint x\n```\n\ntexto\n\nfim");
  EXPECT_EQ(ResumoLsp::descricao({{"contents", {{"kind", "markdown"}, {"value", "  "}}}}, "s"),
            "O servidor s não tem descrição para esta posição.");
  const std::string longa = ResumoLsp::descricao({{"contents", std::string(1499, 'a') + " b"}}, "s");
  EXPECT_EQ(longa, "Descrição (s):\n" + std::string(1499, 'a') + "…");

  std::string doze;
  for (int i = 1; i <= 12; ++i) doze += "linha " + std::to_string(i) + "\n";
  escrever("proj/doze.txt", doze);
  ordered_json sete = ordered_json::array();
  for (int i = 0; i < 7; ++i)
    sete.push_back({{"targetUri", uri("proj/doze.txt")},
                    {"targetSelectionRange", {{"start", {{"line", 8}, {"character", i}}}}}});
  const std::string d = ResumoLsp::definicao(sete, raiz + "/proj", "s");
  EXPECT_EQ(d.substr(0, d.find('\n', d.find('\n') + 1)), "Definições (s): 7\ndoze.txt:9:1");
  EXPECT_NE(d.find("   7 | linha 7\n   8 | linha 8\n>  9 | linha 9\n  10 | linha 10\n  11 | linha 11"), std::string::npos) << d;
  EXPECT_TRUE(d.ends_with("\n… mais 2 local(is) omitido(s).")) << d;
  EXPECT_EQ(ResumoLsp::definicao({{"uri", "file:///usr/include/stdio.h"},
                                  {"range", {{"start", {{"line", 0}, {"character", 0}}}}}},
                                 raiz + "/proj", "s"),
            "Definição (s):\nfile:///usr/include/stdio.h:1:1 (fora do projeto)");

  ordered_json chamadores = ordered_json::array();
  for (int i = 0; i < 31; ++i)
    chamadores.push_back({{"from", {{"name", "f" + std::to_string(i)}, {"uri", uri("proj/doze.txt")}}},
                          {"fromRanges", ordered_json::array({{{"start", {{"line", i}, {"character", 2}}}}})}});
  const std::string c = ResumoLsp::chamadas({{"item", {{"uri", uri("proj/doze.txt")}}},
                                             {"entrada", chamadores},
                                             {"saida", ordered_json::array()}},
                                            raiz + "/proj", "s");
  EXPECT_EQ(c.substr(0, c.find('\n')), "Chamadas de ? — s");
  EXPECT_NE(c.find("\nQuem chama (31):\n  doze.txt:1:3 f0\n"), std::string::npos) << c;
  EXPECT_TRUE(c.ends_with("\n  … mais 1 omitida(s).\nChamadas feitas (0): nenhuma")) << c;
}

TEST_F(LspComPasta, PosicoesForaDoIntervaloDeUmIntSaoPuladas) {
  escrever("proj/tres.txt", "a\nb\nc\n");
  const auto local = [&](ordered_json linha, ordered_json caractere) {
    return ordered_json{{"uri", uri("proj/tres.txt")},
                        {"range", {{"start", {{"line", linha}, {"character", caractere}}}}}};
  };
  const std::string nenhuma = "O servidor s não encontrou definição nesta posição. Confira linha/coluna (começam em 1 "
                              "e devem cair sobre o nome).";
  // Each would wrap or overflow when counted from 1 as an int.
  const ordered_json ruins[] = {-1, -1e300, 2147483647, 4294967296LL, 1e12, 1e300, 18446744073709551615ULL};
  for (const auto& v : ruins) {
    EXPECT_EQ(ResumoLsp::definicao(local(v, 0), raiz + "/proj", "s"), nenhuma) << "line " << v.dump();
    EXPECT_EQ(ResumoLsp::definicao(local(0, v), raiz + "/proj", "s"), nenhuma) << "character " << v.dump();
    const std::string d =
        ResumoLsp::definicao(ordered_json::array({local(v, v), local(1.9, -0.5)}), raiz + "/proj", "s");
    EXPECT_TRUE(d.starts_with("Definição (s):\ntres.txt:2:1\n")) << v.dump() << "\n" << d;
  }
  EXPECT_TRUE(ResumoLsp::definicao(local(0, 2147483646), raiz + "/proj", "s").starts_with(
      "Definição (s):\ntres.txt:1:2147483647"));
  EXPECT_THROW(ResumoLsp::definicao(local("1", 0), raiz + "/proj", "s"), std::invalid_argument);
}

TEST_F(LspComPasta, SemServidorAMensagemDizOQueInstalar) {
  Lsp::acharExecutavel = [](const std::string&) { return std::optional<std::string>(); };
  EXPECT_EQ(Lsp::mensagemIndisponivel("x/App.PY"),
            "Servidor de linguagem para .PY ausente: `pyright-langserver` ou `pylsp` não está no PATH. Instale e tente "
            "de novo — pyright-langserver: npm install -g pyright; pylsp: pip install python-lsp-server.");
  EXPECT_EQ(Lsp::mensagemIndisponivel("x/Makefile"),
            "O Zerezi não tem servidor de linguagem configurado para \"Makefile\". Use buscar_arquivos ou validar_projeto "
            "para este arquivo.");
  EXPECT_TRUE(Lsp::instance().capacidadesInstaladas().empty());
  Lsp::acharExecutavel = [](const std::string& n) {
    return n == "pylsp" || n == "clangd" ? std::optional<std::string>("/opt/bin/" + n) : std::nullopt;
  };
  const auto s = Lsp::instance().descobrir("a.py");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->nome, "pylsp");
  EXPECT_TRUE(s->argumentos.empty());
  const auto caps = Lsp::instance().capacidadesInstaladas();
  ASSERT_EQ(caps.size(), 2u);
  EXPECT_EQ(caps[1].json().dump(), R"({"nome":"clangd","executavel":"clangd","extensoes":[".c",".cc",".cpp",".h",".hpp"]})");
}

// An answer is matched to an awaited request by its id; a number past an
// int's range (once converted without a check, which came out as the lowest
// int) answers none, not even a request awaited under that lowest id.
TEST(LeituraLsp, SoUmIdInteiroAguardadoRecebeResposta) {
  const struct {
    const char* id;
    bool respondida;
  } casos[] = {
      {"1", true}, {"1.0", true}, {"2", false}, {"\"1\"", false}, {"null", false},
      {"1e300", false}, {"-1e300", false}, {"4294967297", false}, {"-2147483649", false},
      // A fraction is some other id; cut to an int it once answered request 1.
      {"1.5", false}, {"1.9999", false}, {"1e0", true}, {"true", false}, {"[1]", false},
  };
  for (const auto& c : casos) {
    const std::string corpo = std::string(R"({"jsonrpc":"2.0","id":)") + c.id + R"(,"result":{"ok":true}})";
    const std::string quadro = "Content-Length: " + std::to_string(corpo.size()) + "\r\n\r\n" + corpo;
    lsp::LeituraLsp leitura;
    leitura.pendentes = {1, std::numeric_limits<int>::min()};
    leitura.ler(quadro.data(), quadro.size());
    EXPECT_FALSE(leitura.quebrada()) << c.id;
    EXPECT_EQ(leitura.respostas.contains(1), c.respondida) << c.id;
    EXPECT_FALSE(leitura.respostas.contains(std::numeric_limits<int>::min())) << c.id;
    EXPECT_EQ(leitura.respostas.size(), c.respondida ? 1u : 0u) << c.id;
  }
}

// A message nested deeper than any server writes breaks the stream as
// ill-formed JSON does; the text of its error once overflowed the stack.
TEST(LeituraLsp, UmaMensagemAninhadaDemaisQuebraALeituraSemEstourarAPilha) {
  const std::string corpo = R"({"jsonrpc":"2.0","id":1,"error":)" + jsonAninhado(200000) + "}";
  const std::string quadro = "Content-Length: " + std::to_string(corpo.size()) + "\r\n\r\n" + corpo;
  lsp::LeituraLsp leitura;
  leitura.pendentes = {1};
  leitura.ler(quadro.data(), quadro.size());
  EXPECT_TRUE(leitura.quebrada());
  EXPECT_TRUE(leitura.respostas.empty());
}

// A scripted server: answers initialize with two messages in one write
// (a block without Content-Length first, a lower-case header), asks a
// request of its own with id 1, answers hover first under the hover's id
// plus a half and as a string (read before the true answer comes), then
// truly, and dies with a reason on its standard error at the next request.
constexpr const char* kServidorFalso = R"(#!/usr/bin/python3
import sys, json, time
saida = sys.stdout.buffer
def ler():
    tam = 0
    while True:
        l = sys.stdin.buffer.readline()
        if not l: sys.exit(0)
        if l in (b"\r\n", b"\n"): break
        if l.lower().startswith(b"content-length:"): tam = int(l.split(b":")[1])
    return json.loads(sys.stdin.buffer.read(tam))
def quadro(m, cab=b"Content-Length"):
    c = json.dumps(m).encode()
    return cab + b": " + str(len(c)).encode() + b"\r\n\r\n" + c
while True:
    m = ler()
    if m.get("method") == "initialize":
        saida.write(b"X-Lixo: 1\r\n\r\n" + quadro({"jsonrpc": "2.0", "id": 1, "method": "window/workDoneProgress/create"})
                    + quadro({"jsonrpc": "2.0", "id": 1, "result": {"capabilities": {"callHierarchyProvider": True}}}, b"content-length"))
    elif m.get("method") == "textDocument/hover":
        saida.write(quadro({"jsonrpc": "2.0", "id": m["id"] + 0.5, "result": {"contents": "fracao"}})
                    + quadro({"jsonrpc": "2.0", "id": str(m["id"]), "result": {"contents": "texto"}}))
        saida.flush(); time.sleep(0.2)
        corpo = quadro({"jsonrpc": "2.0", "id": m["id"], "result": {"contents": "oi"}})
        saida.write(corpo[:7]); saida.flush(); saida.write(corpo[7:])
    elif m.get("method") == "textDocument/prepareCallHierarchy":
        sys.stderr.write("  quebrei feio  \n"); sys.stderr.flush(); sys.exit(3)
    saida.flush()
)";

TEST_F(LspComPasta, OQuadroAguentaLixoMinusculasPedidosDoServidorEMorteComMotivo) {
  if (!fs::exists("/usr/bin/python3")) GTEST_SKIP() << "sem python3";
  escrever("servidor", kServidorFalso);
  fs::permissions(raiz + "/servidor", fs::perms::owner_all);
  escrever("proj/a.c", "int a;\n");
  const std::string servidor = raiz + "/servidor";
  Lsp::acharExecutavel = [servidor](const std::string& n) {
    return n == "clangd" ? std::optional<std::string>(servidor) : std::nullopt;
  };
  const auto r = base::rodar(Lsp::instance().hover("a.c", 1, 1, raiz + "/proj"));
  EXPECT_EQ(r.servidor, "clangd");
  EXPECT_EQ(r.toJson().json().dump(), R"({"servidor":"clangd","operacao":"hover","dados":{"contents":"oi"}})");

  // A server that dies mid-request gives its last words, trimmed.
  try {
    base::rodar(Lsp::instance().chamadas("a.c", 1, 1, raiz + "/proj", true, true));
    ADD_FAILURE();
  } catch (const ErroDeEstadoLsp& e) {
    EXPECT_STREQ(e.what(), "quebrei feio");
  }
  EXPECT_THROW(base::rodar(Lsp::instance().hover("a.c", 0, 1, raiz + "/proj")), ErroDeFormatoLsp);
}

} // namespace
} // namespace zerezi
