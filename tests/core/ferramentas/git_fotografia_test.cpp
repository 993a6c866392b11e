// The snapshot a person approves, on real repositories in temporary folders:
// equal while nothing changes, different after any change a later step could
// depend on, refused when it cannot be faithful.
#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "core/git/git_fotografia.hpp"
#include "tests/comum/arquivos.hpp"

namespace zerezi {
namespace {

namespace fs = std::filesystem;

class FotografiaGitReal : public ::testing::Test {
protected:
  void SetUp() override {
    char* p = g_dir_make_tmp("git-fotografia-XXXXXX", nullptr);
    raiz = p;
    g_free(p);
    origem = raiz + "/projeto";
    area = raiz + "/area";
    fs::create_directories(origem);
    git(origem, "init -q -b main");
    git(origem, "config user.email p@exemplo.com");
    git(origem, "config user.name P");
    teste::escreverArquivo(origem + "/a.txt", "alfa\n");
    teste::escreverArquivo(origem + "/.gitignore", "ignorado.bin\n");
    git(origem, "add -A");
    git(origem, "commit -q -m inicial");
    git(origem, "worktree add -q -b zerezi/tarefa-1 '" + area + "'");
  }
  void TearDown() override { fs::remove_all(raiz); }
  void git(const std::string& pasta, const std::string& args) { teste::saidaDoGit(pasta, args); }
  FotografiaGit foto() { return base::rodar(fotografiaGitParalelo(registro, area, origem)); }

  std::string raiz, origem, area;
  nlohmann::json registro = {{"id", "1"}, {"branch", "zerezi/tarefa-1"}};
};

TEST_F(FotografiaGitReal, IgualSemMudancaDiferenteDepoisDeQualquerUma) {
  const auto antes = foto();
  EXPECT_EQ(antes.assinatura.size(), 64u);
  EXPECT_EQ(foto().assinatura, antes.assinatura);
  // No origin: two lines per folder.
  EXPECT_EQ(std::count(antes.descricao.begin(), antes.descricao.end(), '\n'), 4) << antes.descricao;
  EXPECT_EQ(antes.descricao.rfind("zerezi/tarefa-1\n", 0), 0u);

  struct Mudanca {
    const char* nome;
    std::function<void()> fazer;
  };
  const Mudanca mudancas[] = {
      {"arquivo rastreado na área", [&] { teste::escreverArquivo(area + "/a.txt", "mudou\n"); }},
      {"novo arquivo na origem", [&] { teste::escreverArquivo(origem + "/novo.txt", "x\n"); }},
      {"conteúdo não rastreado", [&] { teste::escreverArquivo(origem + "/novo.txt", "y\n"); }},
      {"modo não rastreado", [&] { fs::permissions(origem + "/novo.txt", fs::perms(0755)); }},
      {"link não rastreado", [&] { fs::create_symlink("/etc/passwd", area + "/fora"); }},
      {"índice", [&] { git(area, "add fora"); }},
      {"commit", [&] { git(area, "commit -q -m segundo"); }},
      {"endereço de envio", [&] { git(origem, "remote add origin https://pessoa@github.com/a/b.git"); }},
  };
  std::string anterior = antes.assinatura;
  for (const auto& m : mudancas) {
    m.fazer();
    const auto agora = foto();
    EXPECT_NE(agora.assinatura, anterior) << m.nome;
    anterior = agora.assinatura;
  }
  // An address with a user name signs but is not shown; a plain one is.
  EXPECT_EQ(foto().descricao.find("github.com"), std::string::npos);
  git(origem, "remote set-url origin https://github.com/a/b.git");
  EXPECT_NE(foto().descricao.find("\nhttps://github.com/a/b.git"), std::string::npos);
  // Ignored files never count.
  teste::escreverArquivo(origem + "/ignorado.bin", std::string(3 * 1024 * 1024, 'x'));
  EXPECT_EQ(foto().assinatura, base::rodar(fotografiaGitParalelo(registro, area, origem)).assinatura);
}

TEST_F(FotografiaGitReal, GrandeDemaisNaoEFotografado) {
  struct Caso {
    const char* nome;
    std::function<void()> preparar;
  };
  const Caso casos[] = {
      {"um arquivo de 3 MiB", [&] { teste::escreverArquivo(area + "/grande.bin", std::string(3 * 1024 * 1024, 'x')); }},
      {"mais de 8 MiB em tudo",
       [&] {
         fs::remove(area + "/grande.bin");
         for (int i = 0; i < 5; ++i)
           teste::escreverArquivo(origem + "/parte" + std::to_string(i) + ".bin", std::string(2 * 1024 * 1024, 'x'));
       }},
  };
  for (const auto& c : casos) {
    c.preparar();
    try {
      foto();
      ADD_FAILURE() << c.nome;
    } catch (const FalhaGitParalelo& f) {
      EXPECT_EQ(f.codigo, "saida_git_incompleta") << c.nome;
    }
  }
}

} // namespace
} // namespace zerezi
