// The local copies of remote files: a private folder, files made afresh,
// gone when closed and when an earlier run left them.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/area_trabalho/copias_temporarias.hpp"

namespace fs = std::filesystem;
using namespace zerezi;

TEST(CopiasTemporarias, CopiesLiveInAPrivateFolderNeverOverwriteAndGoWhenRemoved) {
  const std::string pasta = copias_temporarias::pasta();
  struct stat st{};
  ASSERT_EQ(lstat(pasta.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(fs::path(pasta).parent_path(), fs::path(g_get_tmp_dir()));

  const auto a = copias_temporarias::gravar("dir/../relatorio.pdf", {'%', 'P', 'D', 'F'});
  const auto b = copias_temporarias::gravar("relatorio.pdf", {'x'});
  EXPECT_NE(a, b) << "a second copy of the same name takes a new file";
  EXPECT_EQ(fs::path(a).parent_path(), fs::path(pasta));
  EXPECT_EQ(fs::path(a).filename(), "relatorio.pdf");
  ASSERT_EQ(lstat(a.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::ifstream lido(a, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(lido), {}), "%PDF");

  // A link planted at the next name is not written through.
  const std::string alvo = pasta + "/../alvo-" + std::to_string(getpid());
  ASSERT_EQ(symlink(alvo.c_str(), (pasta + "/2-relatorio.pdf").c_str()), 0);
  const auto c = copias_temporarias::gravar("relatorio.pdf", {'y'});
  EXPECT_NE(c, pasta + "/2-relatorio.pdf");
  EXPECT_FALSE(fs::exists(alvo));

  for (const auto& p : {a, b, c}) {
    copias_temporarias::remover(p);
    EXPECT_FALSE(fs::exists(p));
  }
  const std::string fora = pasta + "/../fora-" + std::to_string(getpid());
  std::ofstream(fora) << "x";
  copias_temporarias::remover(fora);
  EXPECT_TRUE(fs::exists(fora)) << "only copies are removed";
  fs::remove(fora);
  fs::remove(pasta + "/2-relatorio.pdf");
}

TEST(CopiasTemporarias, AtStartTheFoldersOfGoneProcessesGoAndLiveOnesStay) {
  char* b = g_dir_make_tmp("sobras-XXXXXX", nullptr);
  const fs::path base = b;
  g_free(b);
  // A pid far above the kernel's ceiling is never running.
  const fs::path morta = base / "zerezi-copias-4999999-abc123";
  const fs::path viva = base / ("zerezi-copias-" + std::to_string(getppid()) + "-def456");
  const fs::path alheia = base / "outra-coisa-1";
  for (const auto& p : {morta, viva, alheia}) fs::create_directories(p / "sub");
  std::ofstream(morta / "sub" / "x.txt") << "x";
  const fs::path foraDaBase = base / "preservar";
  fs::create_directories(foraDaBase);
  std::ofstream(foraDaBase / "y") << "y";
  fs::create_directory_symlink(foraDaBase, morta / "link");
  fs::create_directory_symlink(foraDaBase, base / "zerezi-copias-4999998-lnk");

  EXPECT_EQ(copias_temporarias::limparSobras(base.string()), 1u);
  EXPECT_FALSE(fs::exists(morta));
  EXPECT_TRUE(fs::exists(viva));
  EXPECT_TRUE(fs::exists(alheia));
  EXPECT_TRUE(fs::exists(foraDaBase / "y")) << "a link inside is removed, not followed";
  EXPECT_TRUE(fs::is_symlink(base / "zerezi-copias-4999998-lnk")) << "a link in the base is left alone";
  fs::remove_all(base);
}

#include "core/area_trabalho/visualizadores_de_arquivo.hpp"

TEST(CopiasTemporarias, AViewerTabTakesItsCopyAlongWhenItClosesOrIsReplacedOrDropped) {
  auto& v = VisualizadoresDeArquivo::instance();
  auto copia = [](const std::string& nome) {
    area_trabalho::ArquivoVisualizavel a{.caminhoLocal = copias_temporarias::gravar(nome, {'x'}), .nome = nome,
                                         .caminhoNoProjeto = "/srv/app/" + nome};
    a.copiaTemporaria = true;
    return a;
  };
  auto a = copia("a.png");
  const std::string primeira = a.caminhoLocal;
  v.definir(a, "copias");
  auto deNovo = copia("a.png"); // the same remote file opened again: a new copy
  v.definir(deNovo, "copias");
  EXPECT_FALSE(fs::exists(primeira)) << "the replaced tab's copy goes";
  EXPECT_TRUE(fs::exists(deNovo.caminhoLocal));
  v.fechar("copias", 0);
  EXPECT_FALSE(fs::exists(deNovo.caminhoLocal));

  // A local file is never removed by its tab.
  const std::string local = copias_temporarias::pasta() + "/../local-" + std::to_string(getpid());
  std::ofstream(local) << "x";
  v.definir({.caminhoLocal = local, .nome = "local", .caminhoNoProjeto = local}, "copias");
  std::vector<std::string> copias;
  for (int i = 0; i < 12; ++i) {
    auto c = copia("f" + std::to_string(i) + ".pdf");
    copias.push_back(c.caminhoLocal);
    v.definir(c, "copias");
  }
  EXPECT_TRUE(fs::exists(local)) << "dropped past the maximum, the local file stays";
  v.fecharTodas("copias");
  for (const auto& c : copias) EXPECT_FALSE(fs::exists(c)) << c;
  EXPECT_TRUE(fs::exists(local));
  fs::remove(local);
}
