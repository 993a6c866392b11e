#include <gtest/gtest.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "app/desktop/janela_pulso.hpp"
#include "app/desktop/janelas_flutuantes.hpp"
#include "tests/comum/arquivos.hpp"

using namespace std::chrono_literals;
using zerezi::ArquivoDoPulso;
namespace fs = std::filesystem;

namespace {

// A temporary $XDG_RUNTIME_DIR with the given mode, put back afterwards.
struct PastaDeExecucao : ::testing::Test {
  std::string pasta;
  std::optional<std::string> antes;
  void SetUp() override {
    if (const char* v = g_getenv("XDG_RUNTIME_DIR")) antes = v;
    gchar* p = g_dir_make_tmp("runtime-XXXXXX", nullptr);
    pasta = p;
    g_free(p);
    g_setenv("XDG_RUNTIME_DIR", pasta.c_str(), TRUE);
  }
  void TearDown() override {
    if (antes) g_setenv("XDG_RUNTIME_DIR", antes->c_str(), TRUE);
    else g_unsetenv("XDG_RUNTIME_DIR");
    fs::permissions(pasta, fs::perms::owner_all);
    fs::remove_all(pasta);
  }
};

mode_t modo(const std::string& caminho) {
  struct stat st {};
  EXPECT_EQ(::lstat(caminho.c_str(), &st), 0) << caminho;
  return st.st_mode & 07777;
}

} // namespace

TEST_F(PastaDeExecucao, TheFileIsPrivateUnguessableAndGoesAway) {
  auto a = ArquivoDoPulso::criar();
  auto b = ArquivoDoPulso::criar();
  EXPECT_EQ(fs::path(a->caminho()).parent_path(), fs::path(pasta));
  EXPECT_NE(a->caminho(), b->caminho()) << "two files of one process never share a name";
  const std::string nome = fs::path(a->caminho()).filename();
  EXPECT_EQ(nome.rfind("zerezi-main-" + std::to_string(::getpid()) + "-", 0), 0u) << nome;
  EXPECT_NE(nome, "zerezi-main-" + std::to_string(::getpid()) + ".alive");
  EXPECT_EQ(modo(a->caminho()), 0600u);

  ASSERT_TRUE(a->bater());
  const std::string texto = teste::lerArquivo(a->caminho());
  ASSERT_FALSE(texto.empty());
  EXPECT_EQ(texto.find_first_not_of("0123456789"), std::string::npos) << texto;
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch()).count();
  EXPECT_LE(std::llabs(std::stoll(texto) - ms), 5000);
  auto idade = zerezi::janela_pulso::idadeEmMs(a->caminho());
  ASSERT_TRUE(idade);
  EXPECT_LT(*idade, 5000);

  const std::string caminho = a->caminho();
  a.reset();
  EXPECT_FALSE(fs::exists(caminho));
}

TEST_F(PastaDeExecucao, ASharedRuntimeFolderIsNotUsed) {
  // Others may write here: the file goes to a private folder of its own.
  fs::permissions(pasta, fs::perms::owner_all | fs::perms::group_all | fs::perms::others_all);
  auto a = ArquivoDoPulso::criar();
  const std::string dono = fs::path(a->caminho()).parent_path();
  EXPECT_NE(dono, pasta);
  EXPECT_EQ(modo(dono), 0700u);
  a.reset();
  EXPECT_FALSE(fs::exists(dono)) << "its own folder goes with it";

  g_unsetenv("XDG_RUNTIME_DIR");
  a = ArquivoDoPulso::criar();
  EXPECT_EQ(modo(fs::path(a->caminho()).parent_path()), 0700u);
}

TEST_F(PastaDeExecucao, TheChildTakesOnlyARegularFileOfItsUser) {
  const std::string arquivo = pasta + "/pulso";
  teste::escreverArquivo(arquivo, "1");
  EXPECT_TRUE(zerezi::janela_pulso::idadeEmMs(arquivo));
  const std::string ligacao = pasta + "/ligacao";
  ASSERT_EQ(::symlink(arquivo.c_str(), ligacao.c_str()), 0);
  const std::string subpasta = pasta + "/sub";
  fs::create_directory(subpasta);
  for (const std::string& caminho : {ligacao, subpasta, std::string("pulso"), pasta + "/nenhum", std::string()}) {
    EXPECT_FALSE(zerezi::janela_pulso::idadeEmMs(caminho)) << caminho;
  }
  // And the watch ends the window on such a path.
  zerezi::ConfigJanelaFlutuante c;
  c.conversaId = "c1";
  c.heartbeat = ligacao;
  c.banco = {4100, "x"};
  int chamadas = 0;
  base::rodar(zerezi::janelas_flutuantes::vigiarJanelaPrincipal(c, [&] { ++chamadas; }, 5ms, 9s));
  EXPECT_EQ(chamadas, 1);
}
