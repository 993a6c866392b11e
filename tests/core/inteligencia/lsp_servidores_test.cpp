// The client against real language servers (clangd from Debian, pyright
// from npm in the user's cache; each test skips when its server is absent)
// and against scripted servers that crash, so the restart and the clean-up
// of a server whose start-up failed are seen on real processes.
#include <glib.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "core/inteligencia/lsp.hpp"
#include "core/inteligencia/lsp_diagnosticos.hpp"
#include "core/inteligencia/lsp_resumo.hpp"

namespace zerezi {
namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

std::string servidoresLer(const std::string& caminho) {
  std::ifstream in(caminho, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The npm prefix scripts/install-deps.sh installs pyright into.
std::optional<std::string> servidoresNoCacheNpm(const std::string& nome) {
  const char* xdg = g_getenv("XDG_CACHE_HOME");
  const fs::path cache = xdg && *xdg ? fs::path(xdg) : fs::path(g_get_home_dir()) / ".cache";
  const fs::path p = cache / "zerezi" / "npm" / "bin" / nome;
  std::error_code e;
  if (fs::is_regular_file(p, e)) return p.string();
  return std::nullopt;
}

class LspServidores : public ::testing::Test {
protected:
  void SetUp() override {
    char* p = g_dir_make_tmp("lsp-servidores-XXXXXX", nullptr);
    raiz = p;
    g_free(p);
    raiz = fs::canonical(raiz).string();
    Lsp::acharExecutavel = [achar = acharAntes](const std::string& n) {
      if (auto c = servidoresNoCacheNpm(n)) return c;
      return achar(n);
    };
  }
  void TearDown() override {
    Lsp::acharExecutavel = acharAntes;
    fs::remove_all(raiz);
  }
  void escrever(const std::string& nome, const std::string& texto) {
    fs::create_directories(fs::path(raiz + "/" + nome).parent_path());
    std::ofstream(raiz + "/" + nome, std::ios::binary) << texto;
  }
  // Only `executavel` serves `para` (an extension's made-up file name).
  void soServidor(const std::string& executavel, const std::string& caminho) {
    Lsp::acharExecutavel = [executavel, caminho](const std::string& n) {
      return n == executavel ? std::optional<std::string>(caminho) : std::nullopt;
    };
  }

  std::string raiz;
  decltype(Lsp::acharExecutavel) acharAntes = Lsp::acharExecutavel;
};

// The problems panel's path: a C file with an error read through clangd,
// told to a subscriber and kept as the file's last list.
TEST_F(LspServidores, ClangdDaOsProblemasDeUmArquivoCComErroAoPainel) {
  if (!Lsp::instance().descobrir("a.c")) GTEST_SKIP() << "clangd não está instalado";
  escrever("erro.c", "int main(void) {\n  return desconhecido;\n}\n");
  escrever("limpo.c", "int main(void) { return 0; }\n");
  escrever("nota.txt", "sem servidor\n");
  auto& d = DiagnosticosLsp::instance();
  std::vector<std::pair<std::string, std::size_t>> avisados;
  const int assinatura = d.assinar([&](const std::string& c, const std::vector<ProblemaCodigo>& p) {
    avisados.emplace_back(c, p.size());
  });
  const auto problemas = base::rodar(d.doProjeto({"erro.c", "nota.txt", "limpo.c"}, raiz));
  d.cancelar(assinatura);

  ASSERT_EQ(problemas.size(), 1u);
  EXPECT_EQ(problemas[0].caminho, raiz + "/erro.c");
  EXPECT_EQ(problemas[0].linha, 2);
  EXPECT_EQ(problemas[0].coluna, 10);
  EXPECT_EQ(problemas[0].severidade, SeveridadeProblema::erro);
  EXPECT_NE(problemas[0].mensagem.find("desconhecido"), std::string::npos) << problemas[0].mensagem;
  EXPECT_FALSE(problemas[0].codigo.empty());
  const std::vector<std::pair<std::string, std::size_t>> esperados{{raiz + "/erro.c", 1}, {raiz + "/limpo.c", 0}};
  EXPECT_EQ(avisados, esperados);
  EXPECT_EQ(d.ultimos(raiz + "/./erro.c"), problemas);
  EXPECT_TRUE(d.ultimos(raiz + "/limpo.c").empty());

  // A cancelled subscriber hears nothing more.
  base::rodar(d.doArquivo("limpo.c", raiz));
  EXPECT_EQ(avisados.size(), 2u);
}

TEST(LspDiagnosticos, PublicacoesViramProblemasDoArquivo) {
  const ordered_json dados = ordered_json::parse(R"([
    {"range": {"start": {"line": 4, "character": 2.7}}, "severity": 2, "message": "m1", "code": 7},
    {"severity": 3, "message": 12},
    "não é um diagnóstico",
    {"range": {"start": {"line": 0, "character": 0}}, "severity": 4, "code": "E1", "source": "x"},
    {"range": {"start": {"line": 1, "character": 1}}, "severity": 9, "message": "m4"}
  ])");
  const auto p = DiagnosticosLsp::problemasDe(dados, "/p/a.py");
  const std::vector<ProblemaCodigo> esperados{
      {"/p/a.py", 5, 3, "m1", SeveridadeProblema::aviso, "7"},
      {"/p/a.py", 1, 1, "12", SeveridadeProblema::informacao, ""},
      {"/p/a.py", 1, 1, "", SeveridadeProblema::informacao, "E1"},
      {"/p/a.py", 2, 2, "m4", SeveridadeProblema::erro, ""},
  };
  EXPECT_EQ(p, esperados);
  EXPECT_TRUE(DiagnosticosLsp::problemasDe(ordered_json::object(), "/p/a.py").empty());
  EXPECT_THROW(DiagnosticosLsp::problemasDe(ordered_json::parse(R"([{"severity": "alta"}])"), "/p/a.py"),
               ErroDeFormatoLsp);
}

// Diagnostics, a definition, references and a rename as edits, all from a
// real pyright on one Python file.
TEST_F(LspServidores, PyrightDiagnosticaDefineReferenciaERenomeia) {
  if (!servidoresNoCacheNpm("pyright-langserver") && !acharAntes("pyright-langserver"))
    GTEST_SKIP() << "pyright não está instalado (scripts/install-deps.sh o instala)";
  const std::string fonte = "def somar(a, b):\n"
                            "    return a + b\n"
                            "\n"
                            "\n"
                            "def dobro(x):\n"
                            "    return somar(x, x)\n"
                            "\n"
                            "\n"
                            "print(dobro(2) + indefinido)\n";
  escrever("app/main.py", fonte);
  auto& lsp = Lsp::instance();

  // A cold server on a loaded machine may publish after one call's 3 s; the
  // next call finds what arrived meanwhile.
  auto diag = base::rodar(lsp.diagnosticar("app/main.py", raiz));
  auto problemas = DiagnosticosLsp::problemasDe(diag.dados.json(), raiz + "/app/main.py");
  for (int i = 0; i < 3 && problemas.empty(); ++i) {
    diag = base::rodar(lsp.diagnosticar("app/main.py", raiz));
    problemas = DiagnosticosLsp::problemasDe(diag.dados.json(), raiz + "/app/main.py");
  }
  EXPECT_EQ(diag.servidor, "pyright-langserver");
  ASSERT_EQ(problemas.size(), 1u) << diag.dados.json().dump();
  EXPECT_EQ(problemas[0].linha, 9);
  EXPECT_EQ(problemas[0].coluna, 18);
  EXPECT_NE(problemas[0].mensagem.find("indefinido"), std::string::npos);

  // somar in "    return somar(x, x)", line 6, column 12.
  const auto def = base::rodar(lsp.definicao("app/main.py", 6, 12, raiz));
  const auto locais = ResumoLsp::locaisDe(def.dados.json());
  ASSERT_EQ(locais.size(), 1u) << def.dados.json().dump();
  EXPECT_EQ(locais[0].linha, 1);
  EXPECT_EQ(locais[0].coluna, 5);
  EXPECT_NE(ResumoLsp::definicao(def.dados.json(), raiz, def.servidor).find("app/main.py:1:5\n> 1 | def somar"),
            std::string::npos);

  const auto refs = base::rodar(lsp.referencias("app/main.py", 1, 5, raiz));
  std::vector<std::pair<int, int>> posicoes;
  for (const auto& l : ResumoLsp::locaisDe(refs.dados.json())) posicoes.emplace_back(l.linha, l.coluna);
  std::sort(posicoes.begin(), posicoes.end());
  EXPECT_EQ(posicoes, (std::vector<std::pair<int, int>>{{1, 5}, {6, 12}}));

  const auto edicoes = base::rodar(lsp.prepararRenomeacao("app/main.py", 6, 12, "adicionar", raiz));
  ASSERT_EQ(edicoes.size(), 1u);
  EXPECT_EQ(edicoes[0].caminho, raiz + "/app/main.py");
  std::string esperado = fonte;
  esperado.replace(esperado.find("somar(x"), 5, "adicionar");
  esperado.replace(esperado.find("somar(a"), 5, "adicionar");
  EXPECT_EQ(edicoes[0].texto, esperado);
  EXPECT_EQ(servidoresLer(raiz + "/app/main.py"), fonte) << "nada é gravado aqui";
}

// A scripted server whose behaviour the file "modo" in its folder picks;
// every start appends a line with its process id to "inicios".
constexpr const char* kServidorQueCai = R"(#!/usr/bin/python3
import sys, json, os
open("inicios", "a").write(str(os.getpid()) + "\n")
modo = open("modo").read().strip()
inicios = len(open("inicios").read().split())
saida = sys.stdout.buffer
def ler():
    tam = 0
    while True:
        l = sys.stdin.buffer.readline()
        if not l: sys.exit(0)
        if l in (b"\r\n", b"\n"): break
        if l.lower().startswith(b"content-length:"): tam = int(l.split(b":")[1])
    return json.loads(sys.stdin.buffer.read(tam))
def mandar(m):
    c = json.dumps(m).encode()
    saida.write(b"Content-Length: " + str(len(c)).encode() + b"\r\n\r\n" + c); saida.flush()
def cair():
    sys.stderr.write("Segmentation fault\n"); sys.stderr.flush(); os._exit(139)
while True:
    m = ler()
    metodo = m.get("method")
    if metodo == "initialize":
        if modo == "recusa-inicio":
            mandar({"jsonrpc": "2.0", "id": m["id"], "error": {"code": -32603, "message": "sem projeto"}})
        else:
            mandar({"jsonrpc": "2.0", "id": m["id"], "result": {"capabilities": {}}})
    elif metodo == "textDocument/didOpen" and modo == "cai-sempre":
        cair()
    elif metodo == "textDocument/hover":
        if modo == "cai-uma-vez" and inicios == 1: cair()
        mandar({"jsonrpc": "2.0", "id": m["id"], "result": {"contents": "inicio %d" % inicios}})
    elif metodo == "shutdown":
        mandar({"jsonrpc": "2.0", "id": m["id"], "result": None})
)";

TEST_F(LspServidores, UmServidorQueCaiEIniciadoDeNovoUmaVezEQuemRecusaOInicioNaoFicaRodando) {
  if (!fs::exists("/usr/bin/python3")) GTEST_SKIP() << "sem python3";
  escrever("servidor", kServidorQueCai);
  fs::permissions(raiz + "/servidor", fs::perms::owner_all);
  escrever("proj/a.c", "int a;\n");
  soServidor("clangd", raiz + "/servidor");
  auto inicios = [&] {
    std::istringstream s(servidoresLer(raiz + "/proj/inicios"));
    std::vector<int> pids;
    for (int p; s >> p;) pids.push_back(p);
    return pids;
  };
  auto recomecar = [&](const char* modo) {
    escrever("proj/modo", modo);
    fs::remove(raiz + "/proj/inicios");
  };

  // Crashes during the first hover: the second server answers.
  recomecar("cai-uma-vez");
  const auto r = base::rodar(Lsp::instance().hover("a.c", 1, 1, raiz + "/proj"));
  EXPECT_EQ(r.dados.json().dump(), R"({"contents":"inicio 2"})");
  EXPECT_EQ(inicios().size(), 2u);

  // Crashes every time: one restart, then its last words; a dead server
  // must not read as a file without problems.
  recomecar("cai-sempre");
  try {
    base::rodar(Lsp::instance().diagnosticar("a.c", raiz + "/proj"));
    ADD_FAILURE() << "um servidor morto não tem diagnósticos";
  } catch (const ServidorEncerradoLsp& e) {
    EXPECT_STREQ(e.what(), "Segmentation fault");
  }
  EXPECT_EQ(inicios().size(), 2u);

  // An initialize refused is no crash: no restart, and the server is gone.
  recomecar("recusa-inicio");
  try {
    base::rodar(Lsp::instance().simbolos("a.c", raiz + "/proj"));
    ADD_FAILURE();
  } catch (const ErroDeEstadoLsp& e) {
    EXPECT_STREQ(e.what(), "{code: -32603, message: sem projeto}");
  }
  const auto pids = inicios();
  ASSERT_EQ(pids.size(), 1u);
  EXPECT_EQ(::kill(pids[0], 0), -1);
  EXPECT_EQ(errno, ESRCH);
}

TEST_F(LspServidores, OsAusentesSaoDitosPorLinguagemComOQueInstalar) {
  soServidor("clangd", "/opt/bin/clangd");
  const auto ausentes = Lsp::instance().servidoresAusentes();
  std::vector<std::string> linguagens;
  for (const auto& a : ausentes) linguagens.push_back(a.linguagem);
  EXPECT_EQ(linguagens, (std::vector<std::string>{"Dart", "JavaScript/TypeScript", "Python", "Go", "Rust", "PHP",
                                                  "Java", "Kotlin", "C#", "Ruby", "Swift"}));
  const auto& python = ausentes[2];
  EXPECT_EQ(python.executaveis, (std::vector<std::string>{"pyright-langserver", "pylsp"}));
  EXPECT_EQ(python.aviso, "Python: nenhum servidor de linguagem instalado. Instale pyright-langserver ou pylsp "
                          "(npm install -g pyright; pip install python-lsp-server).");

  Lsp::acharExecutavel = [](const std::string& n) { return std::optional<std::string>("/opt/bin/" + n); };
  EXPECT_TRUE(Lsp::instance().servidoresAusentes().empty());
}

} // namespace
} // namespace zerezi
