#include "core/mencoes/leitor_referencias_local.hpp"

#include <gtest/gtest.h>
#include <glib.h>

#include <filesystem>
#include <thread>

#include "core/permissoes/exigencia_de_permissao.hpp"
#include "core/permissoes/permissoes.hpp"
#include "data/preferencias/store.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/comum/store_nos_servicos.hpp"

namespace zerezi {
namespace {

namespace fs = std::filesystem;
using Leitor = LeitorLocalDeReferencias;

// The code of a refusal, or "ok".
template <typename F>
std::string codigo(F&& f) {
  try {
    f();
    return "ok";
  } catch (const ErroDeFormato& e) {
    return e.what();
  } catch (const ErroDeTempoDaReferencia& e) {
    return e.what();
  }
}

class LeitorDeReferencias : public ::testing::Test {
protected:
  void SetUp() override {
    std::string modelo = (std::filesystem::temp_directory_path() / "leitor-XXXXXX").string();
    base_ = g_mkdtemp(modelo.data());
    raiz = base_ + "/projeto";
    fora = base_ + "/fora";
    fs::create_directories(raiz + "/src/funda");
    fs::create_directories(fora);
    teste::escreverArquivo(raiz + "/README.md", "# Projeto\n");
    teste::escreverArquivo(raiz + "/src/main.cpp", "int main() {}\n");
    teste::escreverArquivo(raiz + "/src/funda/x.txt", "x");
    teste::escreverArquivo(fora + "/segredo.txt", "do lado de fora");
    fs::create_symlink(fora + "/segredo.txt", raiz + "/atalho_para_fora.txt");
    fs::create_symlink(fora, raiz + "/pasta_de_fora");
    fs::create_symlink(raiz + "/src/main.cpp", raiz + "/atalho_de_dentro.cpp");
  }
  void TearDown() override { fs::remove_all(base_); }

  std::unique_ptr<zerezi::Store> store_ = teste::storeSemArquivo();
  teste::StoreNosServicos<zerezi::Permissoes> uso_{*store_, zerezi::Permissoes::instance()};

  Leitor abrir(std::chrono::microseconds orcamento = Leitor::kOrcamento) {
    return base::rodar(Leitor::abrir(raiz, porteiro, orcamento));
  }
  std::string ler(const std::string& caminho, std::int64_t max = Leitor::kMaximoDeBytes) {
    auto l = abrir();
    return codigo([&] { lido = base::rodar(l.ler(caminho, max)); });
  }
  std::vector<std::string> listar(const std::string& caminho, bool recursivo) {
    auto l = abrir();
    std::vector<std::string> r;
    for (const auto& e : base::rodar(l.listar(caminho, recursivo))) r.push_back(e.caminho + (e.ehPasta ? "/" : ""));
    std::sort(r.begin(), r.end());
    return r;
  }

  std::string base_, raiz, fora, lido;
  std::vector<std::string> pedidos;
  Leitor::Porteiro porteiro{.exigir = [this](std::string c) -> base::Tarefa<void> {
                              pedidos.push_back(c);
                              co_return;
                            },
                            .dentroDaCerca = {}};
};

TEST_F(LeitorDeReferencias, TheRootMustBeAbsolute) {
  for (const char* r : {"", "projeto", "./projeto"})
    EXPECT_EQ(codigo([&] { base::rodar(Leitor::abrir(r, porteiro)); }), "reference_outside_project") << r;
}

TEST_F(LeitorDeReferencias, ReadsFilesInsideTheRoot) {
  EXPECT_EQ(ler("src/main.cpp"), "ok");
  EXPECT_EQ(lido, "int main() {}\n");
  EXPECT_EQ(ler(raiz + "/README.md"), "ok");
  EXPECT_EQ(lido, "# Projeto\n");
  // A link that stays inside is followed; the permission is asked for the real place.
  pedidos.clear();
  EXPECT_EQ(ler("atalho_de_dentro.cpp"), "ok");
  EXPECT_EQ(lido, "int main() {}\n");
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_EQ(pedidos[0], fs::canonical(raiz + "/src/main.cpp").string());
}

TEST_F(LeitorDeReferencias, NeverLeavesTheRoot) {
  struct Caso {
    std::string caminho;
    const char* esperado;
  } casos[] = {
      {"/etc/passwd", "reference_blocked"},
      {fora + "/segredo.txt", "reference_blocked"},
      {"../fora/segredo.txt", "reference_blocked"},
      {"src/../../fora/segredo.txt", "reference_blocked"},
      {"src/../README.md", "reference_blocked"},
      {raiz + "/../fora/segredo.txt", "reference_blocked"},
      {".git/config", "reference_blocked"},
      {"node_modules/x.js", "reference_blocked"},
      {".env", "reference_blocked"},
      {"C:\\x.txt", "reference_blocked"},
      {"", "reference_blocked"},
      {"atalho_para_fora.txt", "reference_outside_project"},
      {"pasta_de_fora/segredo.txt", "reference_outside_project"},
  };
  for (const auto& c : casos) EXPECT_EQ(ler(c.caminho), c.esperado) << c.caminho;
  EXPECT_TRUE(pedidos.empty());
}

TEST_F(LeitorDeReferencias, RefusesWhatIsNotASmallTextFile) {
  teste::escreverArquivo(raiz + "/cheio.txt", std::string(409600, 'a'));
  EXPECT_EQ(ler("cheio.txt"), "ok");
  EXPECT_EQ(lido.size(), 409600u);
  teste::escreverArquivo(raiz + "/grande.txt", std::string(409601, 'a'));
  EXPECT_EQ(ler("grande.txt"), "reference_too_large");
  EXPECT_EQ(ler("README.md", 3), "reference_too_large");
  EXPECT_EQ(ler("src"), "reference_too_large");
  teste::escreverArquivo(raiz + "/zero.txt", std::string("a\0b", 3));
  EXPECT_EQ(ler("zero.txt"), "reference_changed");
  teste::escreverArquivo(raiz + "/FOTO.PNG", "nao e imagem");
  EXPECT_EQ(ler("FOTO.PNG"), "reference_binary");
  teste::escreverArquivo(raiz + "/ruim.txt", "\xff\xfe");
  EXPECT_EQ(ler("ruim.txt"), "reference_binary");
}

TEST_F(LeitorDeReferencias, APermissionRefusalFailsTheRead) {
  porteiro.exigir = [](std::string) -> base::Tarefa<void> {
    throw SemPermissao(Capacidade::arquivos, "negado");
    co_return;
  };
  auto l = abrir();
  EXPECT_THROW(base::rodar(l.ler("README.md")), SemPermissao);
  EXPECT_THROW(base::rodar(l.listar(".", true)), SemPermissao);
}

TEST_F(LeitorDeReferencias, ListsByPlainNamesAndSkipsLinksThatLeave) {
  EXPECT_EQ(listar(".", false),
            (std::vector<std::string>{"README.md", "atalho_de_dentro.cpp", "src/"}));
  EXPECT_EQ(listar("", true), (std::vector<std::string>{"README.md", "atalho_de_dentro.cpp", "src/", "src/funda/",
                                                        "src/funda/x.txt", "src/main.cpp"}));
  EXPECT_EQ(listar("src", false), (std::vector<std::string>{"src/funda/", "src/main.cpp"}));
  auto l = abrir();
  EXPECT_EQ(codigo([&] { base::rodar(l.listar("pasta_de_fora", true)); }), "reference_outside_project");
  EXPECT_EQ(codigo([&] { base::rodar(l.listar("..", true)); }), "reference_blocked");
}

TEST_F(LeitorDeReferencias, AListingStopsAtItsLimits) {
  for (int i = 0; i < 250; ++i) teste::escreverArquivo(raiz + "/src/funda/f" + std::to_string(i) + ".txt", "x");
  auto l = abrir();
  EXPECT_EQ(base::rodar(l.listar(".", true)).size(), 200u);
}

TEST_F(LeitorDeReferencias, TheBudgetCoversEveryCall) {
  auto l = abrir(std::chrono::milliseconds(50));
  EXPECT_EQ(codigo([&] { base::rodar(l.ler("README.md")); }), "ok");
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  EXPECT_EQ(codigo([&] { base::rodar(l.ler("README.md")); }), "reference_timeout");
  EXPECT_EQ(codigo([&] { base::rodar(l.listar(".", false)); }), "reference_timeout");
  EXPECT_EQ(codigo([&] { l.restante(); }), "reference_timeout");
}

} // namespace
} // namespace zerezi
