// Work areas on a copy of the 30,000-file repository: a worktree area made,
// edited and promoted, and a copy vault of the same tree without git whose
// ignore file leaves out 25,000 files.
#include <gtest/gtest.h>

#include <string>

#include "core/checkpoints/foto_arquivos_runtime.hpp"
#include "tests/comum/repositorio_grande.hpp"
#include "tests/core/isolamento_git/apoio_das_areas.hpp"

namespace {

using namespace teste_areas;

class AreasGrandes : public AreasTeste {
protected:
  void SetUp() override {
    AreasTeste::SetUp();
    fs::remove(projeto);
    teste::copiarRepositorioGrande(projeto.string());
    git(projeto, "update-index -q --refresh");
    // The file photograph's own ceilings (30,000 files, 128 MB) are below
    // this tree; they are its business, the areas' listings are tried here.
    auto& limites = zerezi::FotoArquivosRuntime::limites();
    limites.arquivos = 60000;
    limites.entradas = 120000;
    limites.bytesNoTotal = 536870912;
  }
  void TearDown() override {
    zerezi::FotoArquivosRuntime::limites() = {};
    AreasTeste::TearDown();
  }
  const teste::RepositorioGrande& grande = teste::repositorioGrande();
};

TEST_F(AreasGrandes, AWorktreeAreaIsMadeEditedAndPromotedOnARealSizedProject) {
  const std::string antes = git(projeto, "rev-parse HEAD") + git(projeto, "status --porcelain");
  auto area = preparar("msg-grande");
  ASSERT_TRUE(area);
  ASSERT_EQ(area->tipo(), "worktree");
  EXPECT_EQ(base::rodar(area->inspecionar(false)).mudancas.size(), 0u) << "a fresh area has nothing to promote";

  // A turn that touched 25,000 files: every one is counted, none promoted.
  auto larga = preparar("msg-larga");
  ASSERT_TRUE(larga);
  for (const auto& e : fs::recursive_directory_iterator(fs::path(larga->caminho) / "pacotes"))
    if (e.is_regular_file() && e.path().string().find("/pacotes/p0") != std::string::npos)
      fs::permissions(e.path(), fs::perms::owner_exec, fs::perm_options::add);
  const auto muitas = base::rodar(larga->inspecionar(true));
  EXPECT_EQ(muitas.mudancas.size(), 25000u);
  EXPECT_FALSE(muitas.podeAplicar);

  const fs::path na = area->caminho;
  escrever(na / grande.texto, "editado\n");
  escrever(na / grande.nomeEstranho, "acentos mantidos\n");
  fs::remove(na / grande.binario);
  escrever(na / "pacotes/p119/modulo09/novo.cpp", "novo\n");
  const auto final = base::rodar(area->inspecionar(true));
  ASSERT_TRUE(final.podeAplicar) << final.motivo;
  ASSERT_EQ(final.mudancas.size(), 4u);
  EXPECT_EQ(git(projeto, "rev-parse HEAD") + git(projeto, "status --porcelain"), antes) << "untouched until promoted";

  EXPECT_EQ(base::rodar(area->aplicar()).size(), 4u);
  EXPECT_EQ(ler(projeto / grande.texto), "editado\n");
  EXPECT_EQ(ler(projeto / grande.nomeEstranho), "acentos mantidos\n");
  EXPECT_FALSE(fs::exists(projeto / grande.binario));
  EXPECT_EQ(ler(projeto / "pacotes/p119/modulo09/novo.cpp"), "novo\n");
  EXPECT_FALSE(fs::exists(area->caminho));
  EXPECT_TRUE(fs::is_symlink(projeto / grande.ligacao));
}

TEST_F(AreasGrandes, ACopyVaultKeepsEveryIgnoredFileOutOfWhatItPromotes) {
  fs::remove_all(projeto / ".git");
  // Under the vault's ceiling of 30,000 files, the ignore file included.
  for (int i = 0; i < 4; ++i) fs::remove(projeto / ("pacotes/p119/modulo00/arquivo00" + std::to_string(i) + ".cpp"));
  escrever(projeto / ".gitignore", "/pacotes/p0*/\n");
  auto area = preparar("msg-cofre");
  ASSERT_TRUE(area);
  ASSERT_EQ(area->tipo(), "cofre");
  const fs::path na = area->caminho;
  // The last of the ignored files in git's order, and one kept.
  escrever(na / "pacotes/p099/modulo09/arquivo024.cpp", "ignorado\n");
  escrever(na / "pacotes/p119/modulo09/arquivo024.cpp", "mantido\n");
  const auto i = base::rodar(area->inspecionar(true));
  std::string mudancas;
  for (const auto& m : i.mudancas) mudancas += m.serializada() + "\n";
  EXPECT_EQ(mudancas, "M\tpacotes/p119/modulo09/arquivo024.cpp\n");
}

} // namespace
