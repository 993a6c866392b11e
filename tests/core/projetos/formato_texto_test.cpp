// A written text keeps its file's line breaks and byte-order mark, and a new
// file takes the break the project asks for: .gitattributes, then
// .editorconfig, then its neighbours. The rules are checked against git and
// the editorconfig reference reader on the same tree.
#include <gtest/gtest.h>

#include <glib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "base/processo.hpp"
#include "base/tarefa.hpp"
#include "core/projetos/formato_texto.hpp"
#include "tests/comum/arquivos.hpp"

namespace fs = std::filesystem;
using namespace zerezi;
using namespace zerezi::formato_texto;

namespace {

const std::string kBomT = "\xEF\xBB\xBF";
const std::string kSemRegra = "(sem regra)";

std::string visivel(const std::string& quebra) {
  if (quebra == "\r\n") return "CRLF";
  if (quebra == "\r") return "CR";
  if (quebra == "\n") return "LF";
  return quebra;
}

TEST(FormatoTexto, TheDominantBreakCountsEachKindAndATieGoesToTheFirstSeen) {
  const struct {
    std::string texto, padrao, quebra;
  } casos[] = {
      {"a\r\nb\r\nc\n", "\n", "\r\n"},
      {"a\nb\r\n", "\n", "\n"},
      {"a\nb\r\nc\r\n\n", "\n", "\n"},
      {"\r\n\n\n\r\n", "\n", "\r\n"},
      {"a\rb\rc\n", "\n", "\r"},
      {"\n\r\n\r", "\r", "\n"},
      {"sem quebra", "\r\n", "\r\n"},
      {"", "\r", "\r"},
  };
  for (const auto& c : casos)
    EXPECT_EQ(visivel(quebraDominante(c.texto, c.padrao)), visivel(c.quebra)) << testing::PrintToString(c.texto);
}

TEST(FormatoTexto, AWrittenTextTakesTheOriginalsBreaksAndMark) {
  const struct {
    std::string texto;
    std::optional<std::string> original;
    std::string padrao, esperado;
  } casos[] = {
      {"a\nb\n", kBomT + "x\r\ny\r\n", "\n", kBomT + "a\r\nb\r\n"},
      {kBomT + "a\nb", std::string("x\ny"), "\n", "a\nb"},
      {kBomT + "a\nb", std::nullopt, "\n", kBomT + "a\nb"},
      {"a\r\nb\rc\nd", std::nullopt, "\r\n", "a\r\nb\r\nc\r\nd"},
      {"a\r\nb\rc\nd\r\n", std::string("x\ry"), "\n", "a\rb\rc\rd\r"},
      {"a\n", std::string("sem quebra"), "\r\n", "a\r\n"},
      {"", kBomT, "\n", kBomT},
  };
  for (const auto& c : casos)
    EXPECT_EQ(formatarTexto(c.texto, c.original, c.padrao), c.esperado) << testing::PrintToString(c.texto);
  EXPECT_EQ(normalizarQuebras("a\r\nb\rc\n\r\r\n"), "a\nb\nc\n\n\n");
}

TEST(FormatoTexto, DecodingKeepsTheMarkAndRefusesWhatIsNotUtf8) {
  auto bytes = [](std::initializer_list<int> b) { return std::vector<std::uint8_t>(b.begin(), b.end()); };
  EXPECT_EQ(decodificarTextoComBom(bytes({0xEF, 0xBB, 0xBF, 0x61})), kBomT + "a");
  EXPECT_EQ(decodificarTextoComBom(bytes({0x61, 0xC3, 0xA9})), "a\xC3\xA9");
  EXPECT_EQ(decodificarTextoComBom({}), "");
  for (const auto& ruim : {bytes({0xEF, 0xBB}), bytes({0xFF}), bytes({0xEF, 0xBB, 0xBF, 0xC3}), bytes({0x61, 0x80})})
    EXPECT_THROW(decodificarTextoComBom(ruim), TextoInvalido);
}

TEST(FormatoTexto, PatternsMatchFoldersStarsBracesAndAnchors) {
  const struct {
    const char* padrao;
    const char* caminho;
    bool casa;
  } casos[] = {
      {"docs/*.md", "docs/a.md", true},
      {"docs/*.md", "docs/x/a.md", false},
      {"docs/**/*.md", "docs/a.md", true},
      {"docs/**/*.md", "docs/x/y/a.md", true},
      {"docs/**/*.md", "docsx/a.md", false},
      {"*.md", "x/y/a.md", true},
      {"*.md", "x/a.mdx", false},
      {"/a.md", "a.md", true},
      {"/a.md", "x/a.md", false},
      {"a/**", "a/b/c", true},
      {"**/x", "x", true},
      {"**/x", "a/b/x", true},
      {"**.py", "fundo/a.py", true},
      {"src/**.py", "src/x/y.py", true},
      {"*.{js,ts}", "src/a.ts", true},
      {"*.{js,ts}", "src/a.tsx", false},
      {"{src,lib}/*.c", "lib/a.c", true},
      {"{src,lib}/*.c", "x/lib/a.c", false},
      {"{a,}b", "b", true},
      {"{}.txt", "{}.txt", true},
      {"{a,b}{c,d}.txt", "bc.txt", true},
      {"a?c", "abc", true},
      {"a?c", "a/c", false},
      {"?.txt", "\xC3\xA9.txt", true},
      {"[ab].txt", "a.txt", false},
      {"[ab].txt", "[ab].txt", true},
      {"a\\b", "a\\b", true},
      {"*", "x/y", true},
      {"x*y", "x/y", false},
  };
  for (const auto& c : casos) EXPECT_EQ(_casa(c.padrao, c.caminho), c.casa) << c.padrao << " ~ " << c.caminho;

  // Forty brace groups would be 2^40 patterns: a hostile file still answers.
  std::string hostil;
  for (int i = 0; i < 40; ++i) hostil += "{a,b}";
  EXPECT_FALSE(_casa(hostil + "/x", "c"));
  EXPECT_FALSE(_casa(std::string(3000, '*') + "y", std::string(200, 'x')));
}

// Reads and lists a tree of the test, logging every call.
struct Arvore {
  std::map<std::string, std::string> arquivos; // path → text; a value "!" is unreadable
  std::vector<std::string> chamadas;
  LerTexto ler() {
    return [this](std::string c) -> base::Tarefa<std::optional<std::string>> {
      chamadas.push_back("ler " + c);
      const auto i = arquivos.find(c);
      if (i == arquivos.end() || i->second == "!") co_return std::nullopt;
      co_return i->second;
    };
  }
  ListarArquivos listar(std::map<std::string, std::vector<std::string>> pastas) {
    return [this, pastas](std::string p) -> base::Tarefa<std::vector<std::string>> {
      chamadas.push_back("listar " + p);
      const auto i = pastas.find(p);
      co_return i == pastas.end() ? std::vector<std::string>() : i->second;
    };
  }
};

TEST(FormatoTexto, APathOutsideTheRootGetsLfWithoutARead) {
  Arvore a;
  const std::vector<std::pair<std::string, std::string>> casos{
      {"/outro/a.txt", "/proj"}, {"/proj/../fora/a.txt", "/proj"}, {"/projeto/a.txt", "/proj"}, {"/proj", "/proj"}};
  for (const auto& [caminho, raiz] : casos) {
    EXPECT_EQ(base::rodar(padraoDeQuebraDoProjeto(caminho, a.ler(), raiz, a.listar({}), false)), "\n") << caminho;
  }
  EXPECT_TRUE(a.chamadas.empty()) << testing::PrintToString(a.chamadas);
}

TEST(FormatoTexto, NeighboursDecideNearestFolderFirstSameExtensionFirstSixteenAtMost) {
  Arvore a;
  std::vector<std::string> muitos;
  for (int i = 10; i < 30; ++i) muitos.push_back("/p/s/o" + std::to_string(i) + ".md");
  muitos.push_back("/p/s/.oculto.txt");
  muitos.push_back("/p/s/novo.txt");
  muitos.push_back("/p/s/z.txt");
  muitos.push_back("/p/s/b.txt");
  a.arquivos = {{"/p/s/.oculto.txt", "x\r\n"}, {"/p/s/novo.txt", "x\r\n"}, {"/p/s/b.txt", "!"},
                {"/p/s/z.txt", "sem quebra"}, {"/p/s/o25.md", "a\r\n"}, {"/p/raiz.txt", "a\rb\r"}};
  const auto pastas = std::map<std::string, std::vector<std::string>>{{"/p/s", muitos}, {"/p", {"/p/raiz.txt"}}};
  EXPECT_EQ(visivel(base::rodar(padraoDeQuebraDoProjeto("/p/s/novo.txt", a.ler(), "/p/", a.listar(pastas), false))),
            "CR")
      << "o25.md lies past the first sixteen of its folder; the root's file decides";
  const std::vector<std::string> esperadas{
      "ler /p/.gitattributes", "ler /p/.editorconfig", "ler /p/s/.gitattributes", "ler /p/s/.editorconfig",
      "listar /p/s",           "ler /p/s/b.txt",       "ler /p/s/z.txt",          "ler /p/s/o10.md",
  };
  ASSERT_GE(a.chamadas.size(), esperadas.size() + 1);
  EXPECT_EQ(std::vector<std::string>(a.chamadas.begin(), a.chamadas.begin() + 8), esperadas);
  EXPECT_EQ(a.chamadas[a.chamadas.size() - 3], "ler /p/s/o23.md") << "sixteen files of that folder, no more";
  EXPECT_EQ(a.chamadas[a.chamadas.size() - 2], "listar /p");
  EXPECT_EQ(a.chamadas.back(), "ler /p/raiz.txt");

  Arvore nada;
  EXPECT_EQ(base::rodar(padraoDeQuebraDoProjeto("/p/s/novo.txt", nada.ler(), "/p", nada.listar({}), false)), "\n");
}

TEST(FormatoTexto, WindowsPathsTakeBothSeparatorsAndTheDriveInAnyCase) {
  Arvore a;
  a.arquivos = {{"C:\\proj\\.gitattributes", "src/*.bat eol=crlf\n"},
                {"C:\\proj\\src\\.editorconfig", "[*.txt]\nend_of_line = cr\n"}};
  auto quebra = [&a](const std::string& caminho, const std::string& raiz) {
    return visivel(base::rodar(padraoDeQuebraDoProjeto(caminho, a.ler(), raiz, a.listar({}), true)));
  };
  EXPECT_EQ(quebra("C:\\proj\\src\\a.bat", "c:/proj"), "CRLF");
  EXPECT_EQ(quebra("C:/proj/src/b.txt", "c:\\proj\\"), "CR");
  EXPECT_EQ(quebra("D:\\proj\\src\\a.bat", "C:\\proj"), "LF") << "another drive lies outside the root";
}

// One real tree of rules; each path's answer is known by hand, by git and by
// the editorconfig reader.
class RegrasDoProjeto : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    raiz = new fs::path(fs::temp_directory_path() / ("formato-texto-" + std::to_string(getpid())));
    fs::remove_all(*raiz);
    const std::map<std::string, std::string> regras{
        {".gitattributes", "# comentário\n"
                           "* text\n"
                           "*.bat eol=crlf\n"
                           "*.sh eol=lf text\n"
                           "/topo.txt eol=crlf\n"
                           "docs/*.md eol=crlf\n"
                           "docs/**/*.rst eol=crlf\n"
                           "*.bin eol=crlf\n"
                           "*.bin binary\n"
                           "*.dat -text eol=crlf\n"
                           "!*.neg eol=crlf\n"
                           "*.txt text=auto\n"
                           "*.cmd eol=crlf\n"
                           "*.cmd -eol\n"
                           "*.ps1 eol=crlf\n"
                           "*.ps1 !eol\n"
                           "*.solo\n"},
        {".editorconfig", kBomT + "root = true\r\n"
                                  "\r\n"
                                  "[*]\r\n"
                                  "charset = utf-8\r\n"
                                  "[*.{js,ts}]\r\n"
                                  "end_of_line = crlf\r\n"
                                  "[*.md]\r\n"
                                  "end_of_line = lf\r\n"
                                  "[src/**.py]\r\n"
                                  "end_of_line = cr\r\n"
                                  "[lib/**/*.c]\r\n"
                                  "charset = utf-8-bom\r\n"
                                  "end_of_line = crlf\r\n"
                                  "[*.{ini,cfg}]\r\n"
                                  "  End_Of_Line   =   CRLF  \r\n"
                                  "; comentário\r\n"
                                  "[*.bat]\r\n"
                                  "end_of_line = lf\r\n"},
        {"src/.gitattributes", "*.ts eol=lf\ngen/*.js eol=crlf\n"},
        {"src/.editorconfig", "[*.js]\nend_of_line = lf\n"},
        {"vendor/.editorconfig", "ROOT=True\n[*.c]\ncharset = utf-8-bom\n[*.bat]\nend_of_line = lf\n"},
        {"legado/.editorconfig", "[*]\nend_of_line = unset\n"},
    };
    for (const auto& [caminho, texto] : regras) {
      fs::create_directories((*raiz / caminho).parent_path());
      teste::escreverArquivo((*raiz / caminho).string(), texto);
    }
    for (const char* p : {"docs/x/y", "lib/p/q", "src/gen", "src/x", "conf", "scripts", "sub"})
      fs::create_directories(*raiz / p);
  }
  static void TearDownTestSuite() {
    fs::remove_all(*raiz);
    delete raiz;
  }

  // The project's rule for the path: the answer, or kSemRegra when the
  // neighbours had to be asked.
  static std::string regraDe(const std::string& relativo) {
    bool vizinhos = false;
    LerTexto ler = [](std::string c) -> base::Tarefa<std::optional<std::string>> {
      if (!fs::exists(c)) co_return std::nullopt;
      co_return teste::lerArquivo(c);
    };
    ListarArquivos listar = [&vizinhos](std::string) -> base::Tarefa<std::vector<std::string>> {
      vizinhos = true;
      co_return std::vector<std::string>{};
    };
    const auto caminho = (*raiz / relativo).string();
    const auto r = base::rodar(padraoDeQuebraDoProjeto(caminho, ler, raiz->string(), listar, false));
    return vizinhos ? kSemRegra : visivel(r);
  }

  static std::string saida(std::vector<std::string> argumentos) {
    base::OpcoesDeProcesso opcoes{.diretorio = raiz->string(),
                                  .ambiente = {{"HOME", raiz->string()},
                                               {"XDG_CONFIG_HOME", raiz->string()},
                                               {"GIT_CONFIG_NOSYSTEM", "1"}}};
    return base::rodar(base::executarProcesso(std::move(argumentos), opcoes)).saida;
  }

  struct Caso {
    const char* caminho;
    const char* regra;
  };
  static constexpr Caso kCasos[] = {
      {"topo.txt", "CRLF"},          {"sub/topo.txt", "(sem regra)"}, {"scripts/run.bat", "CRLF"},
      {"a.bat", "CRLF"},             {"run.sh", "LF"},                {"docs/a.md", "CRLF"},
      {"docs/x/a.md", "LF"},         {"docs/a.rst", "CRLF"},          {"docs/x/y/b.rst", "CRLF"},
      {"img.bin", "CRLF"},           {"x.dat", "CRLF"},               {"a.neg", "(sem regra)"},
      {"a.cmd", "(sem regra)"},      {"a.ps1", "(sem regra)"},        {"a.solo", "(sem regra)"},
      {"a.js", "CRLF"},              {"a.ts", "CRLF"},                {"src/a.ts", "LF"},
      {"src/a.js", "LF"},            {"src/gen/b.js", "CRLF"},        {"src/a.py", "CR"},
      {"src/x/y.py", "CR"},          {"a.py", "(sem regra)"},         {"lib/a.c", "CRLF"},
      {"lib/p/q/a.c", "CRLF"},       {"vendor/a.js", "(sem regra)"},  {"vendor/a.bat", "CRLF"},
      {"legado/a.js", "(sem regra)"}, {"conf/a.ini", "CRLF"},         {"conf/a.cfg", "CRLF"},
      {"notas.txt", "(sem regra)"},
  };
  static fs::path* raiz;
};
fs::path* RegrasDoProjeto::raiz = nullptr;

TEST_F(RegrasDoProjeto, EachPathGetsTheRuleOfItsDeepestMatchingLineGitFirst) {
  for (const auto& c : kCasos) EXPECT_EQ(regraDe(c.caminho), c.regra) << c.caminho;
}

// The mark follows the deepest matching charset; a root file forgets the
// folders above, and the editorconfig reader agrees on every path.
TEST_F(RegrasDoProjeto, ANewFileTakesAMarkOnlyWhereTheCharsetIsUtf8Bom) {
  LerTexto ler = [](std::string c) -> base::Tarefa<std::optional<std::string>> {
    if (!fs::exists(c)) co_return std::nullopt;
    co_return teste::lerArquivo(c);
  };
  ListarArquivos listar = [](std::string) -> base::Tarefa<std::vector<std::string>> { co_return {}; };
  auto bomDe = [&](const std::string& relativo) {
    return base::rodar(formatoDeArquivoNovo((*raiz / relativo).string(), ler, raiz->string(), listar, false)).bom;
  };
  const std::vector<std::pair<std::string, bool>> casos = {
      {"lib/a.c", true},      {"lib/p/q/a.c", true}, {"a.c", false},      {"vendor/a.c", true},
      {"vendor/a.js", false}, {"a.js", false},       {"src/a.py", false}, {"legado/a.c", false},
  };
  for (const auto& [caminho, bom] : casos) EXPECT_EQ(bomDe(caminho), bom) << caminho;
  EXPECT_EQ(base::rodar(formatoDeArquivoNovo("/fora/lib/a.c", ler, raiz->string(), listar, false)),
            FormatoDeArquivoNovo{});

  gchar* programa = g_find_program_in_path("editorconfig");
  const bool temEditorconfig = programa != nullptr;
  g_free(programa);
  if (!temEditorconfig) GTEST_SKIP() << "the editorconfig program is missing (Debian package editorconfig)";
  for (const auto& [caminho, bom] : casos) {
    const std::string lido = saida({"editorconfig", (*raiz / caminho).string()});
    EXPECT_EQ(lido.find("charset=utf-8-bom") != std::string::npos, bom) << caminho << "\n" << lido;
  }
}

TEST_F(RegrasDoProjeto, TheRulesAgreeWithGitAndTheEditorconfigReader) {
  std::vector<std::string> perguntaGit{"git", "check-attr", "eol", "text", "--"};
  for (const auto& c : kCasos) perguntaGit.push_back(c.caminho);
  ASSERT_EQ(base::rodar(base::executarProcesso({"git", "init", "-q", raiz->string()})).status, 0);
  std::map<std::string, std::string> eolDoGit, textDoGit;
  std::istringstream linhas(saida(perguntaGit));
  for (std::string linha; std::getline(linhas, linha);) {
    const auto a = linha.find(": "), b = linha.find(": ", a + 2);
    if (a == std::string::npos || b == std::string::npos) continue;
    auto& alvo = linha.substr(a + 2, b - a - 2) == "eol" ? eolDoGit : textDoGit;
    alvo[linha.substr(0, a)] = linha.substr(b + 2);
  }
  ASSERT_EQ(eolDoGit.size(), std::size(kCasos)) << "git answered for every path";
  EXPECT_EQ(textDoGit["img.bin"], "unset") << "binary clears text and leaves eol";
  EXPECT_EQ(textDoGit["x.dat"], "unset");

  // Where git sets eol it decides; the other paths are the editorconfig reader's.
  std::vector<const Caso*> doEditor;
  for (const auto& c : kCasos) {
    const auto& eol = eolDoGit[c.caminho];
    if (eol != "lf" && eol != "crlf") {
      doEditor.push_back(&c);
      continue;
    }
    EXPECT_EQ(regraDe(c.caminho), eol == "lf" ? "LF" : "CRLF") << c.caminho;
  }
  gchar* programa = g_find_program_in_path("editorconfig");
  const bool temEditorconfig = programa != nullptr;
  g_free(programa);
  if (!temEditorconfig) GTEST_SKIP() << "the editorconfig program is missing (Debian package editorconfig)";
  for (const Caso* c : doEditor) {
    std::string referencia = kSemRegra;
    std::istringstream editor(saida({"editorconfig", (*raiz / c->caminho).string()}));
    for (std::string linha; std::getline(editor, linha);)
      if (linha.starts_with("end_of_line=") && linha != "end_of_line=unset") referencia = linha.substr(12);
    if (referencia != kSemRegra)
      for (auto& ch : referencia) ch = g_ascii_toupper(ch);
    EXPECT_EQ(regraDe(c->caminho), referencia) << c->caminho;
  }
}

} // namespace
