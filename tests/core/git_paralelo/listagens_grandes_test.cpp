// A copy of the 30,000-file repository whose 25,000 files under pacotes/p0*
// changed mode: a status, a diff and a snapshot of that tree are megabytes,
// and every reader that parses them must read them whole or say why not.
#include <gtest/gtest.h>

#include <glib.h>

#include <filesystem>
#include <string>

#include "core/ferramentas/git/git_fluxo.hpp"
#include "core/git_paralelo/git_paralelo.hpp"
#include "core/projetos/metricas_projeto.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/comum/laco.hpp"
#include "tests/comum/repositorio_grande.hpp"

namespace zerezi {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMudados = 25000;

class ListagensGrandes : public ::testing::Test {
protected:
  void SetUp() override {
    char* p = g_dir_make_tmp("listagens-grandes-XXXXXX", nullptr);
    raiz = fs::canonical(p).string();
    g_free(p);
    projeto = raiz + "/projeto";
    teste::copiarRepositorioGrande(projeto);
    // The copy has new times: the index learns them once, as after a clone.
    teste::saidaDoGit(projeto, "update-index -q --refresh");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(raiz, ec);
  }

  // Every file of the first `pacotes` packages (250 each) made executable.
  static void mudarModos(const std::string& pasta, int pacotes = 100) {
    for (const auto& pacote : fs::directory_iterator(pasta + "/pacotes")) {
      if (std::stoi(pacote.path().filename().string().substr(1)) >= pacotes) continue;
      for (const auto& e : fs::recursive_directory_iterator(pacote.path()))
        if (e.is_regular_file()) fs::permissions(e.path(), fs::perms::owner_exec, fs::perm_options::add);
    }
  }

  template <typename F>
  static std::string codigoDe(F&& f) {
    try {
      f();
    } catch (const FalhaGitParalelo& e) {
      return e.codigo;
    } catch (const std::exception& e) {
      return e.what();
    }
    return "";
  }

  std::string raiz, projeto;
};

TEST_F(ListagensGrandes, AWholeChangedTreeIsCountedListedAndRefusedAsPendingChanges) {
  mudarModos(projeto);

  const EstadoGit estado = base::rodar(FluxoGit(projeto).estado(false));
  EXPECT_EQ(estado.arquivos.size(), kMudados) << "the guided flow lists every changed file";
  EXPECT_EQ(estado.branch, "main");

  const auto metricas = base::rodar(coletarMetricasProjetoLocal(projeto));
  ASSERT_TRUE(metricas.mudancas);
  EXPECT_EQ(*metricas.mudancas, static_cast<std::int64_t>(kMudados));

  EXPECT_EQ(codigoDe([&] { base::rodar(GitParalelo().criar({}, "t", projeto, raiz + "/areas")); }),
            "alteracoes_pendentes")
      << "a parallel task refuses the tree for its changes, not for the size of their list";
}

TEST_F(ListagensGrandes, TheSnapshotOfAnAreaWithThousandsOfChangesIsTakenAndNoticesOneMore) {
  const AreaGitParalela area = base::rodar(GitParalelo().criar({}, "muitos modos", projeto, raiz + "/areas"));
  // 15,000 files: a status of 600 KB, a diff of 1.8 MB.
  mudarModos(area.caminho, 60);
  const FotografiaGit antes = base::rodar(GitParalelo().fotografar(area));
  EXPECT_EQ(antes.assinatura.size(), 64u);
  teste::escreverArquivo(area.caminho + "/pacotes/p119/modulo09/arquivo024.cpp", "mudou\n");
  EXPECT_NE(base::rodar(GitParalelo().fotografar(area)).assinatura, antes.assinatura)
      << "a change past the first megabytes of the listings still counts";
}

} // namespace
} // namespace zerezi
