// How this copy is installed, from where its executable lies and what the
// user may write there.
#include <grp.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "app/desktop/atualizacao_linux.hpp"
#include "app/desktop/updater.hpp"
#include "tests/app/instalacao/apoio_instalacao.hpp"

namespace zerezi {
namespace {

namespace fs = std::filesystem;
using teste::instalacao::esperarAte;
using teste::instalacao::filho;
using teste::instalacao::PastaTemporaria;

constexpr uid_t kNinguem = 65534;

void comoNinguem(gpointer) {
  ::setgroups(0, nullptr);
  if (::setgid(kNinguem) != 0 || ::setuid(kNinguem) != 0) ::_exit(99);
}

// The mode as another process finds it; as an ordinary user when this one is
// root, since root writes through any folder's permissions.
std::string modoDeFora(const std::string& executavel) {
  const auto s =
      teste::instalacao::rodarComando({filho(), "modo", executavel}, ::geteuid() == 0 ? comoNinguem : nullptr);
  return s.status == 0 ? s.saida : "status " + std::to_string(s.status) + ": " + s.erros;
}

TEST(ModoDeInstalacao, PastasDoSistemaERaizSaoPacoteSemOlharPermissoes) {
  for (const char* exe :
       {"/opt/zerezi/zerezi", "/opt/zerezi", "/usr/lib/zerezi/zerezi", "/usr/bin/../lib/z/zerezi", "/zerezi"}) {
    SCOPED_TRACE(exe);
    EXPECT_EQ(detectarModoInstalacaoLinux(exe), ModoInstalacaoLinux::pacoteDeb);
  }
}

TEST(ModoDeInstalacao, PastaDoUsuarioEhPortatilESoComOPaiGravavel) {
  PastaTemporaria raiz;
  fs::permissions(raiz.caminho(), fs::perms::all & ~fs::perms::others_write & ~fs::perms::group_write);
  fs::create_directories(raiz / "livre/Zerezi");
  fs::create_directories(raiz / "trancada/Zerezi");
  fs::permissions(raiz / "livre", fs::perms::all);
  fs::permissions(raiz / "livre/Zerezi", fs::perms::all);
  fs::permissions(raiz / "trancada/Zerezi", fs::perms::all);
  fs::permissions(raiz / "trancada", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                         fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  EXPECT_EQ(modoDeFora(raiz / "livre/Zerezi/zerezi"), "portatil\n");
  EXPECT_EQ(modoDeFora(raiz / "trancada/Zerezi/zerezi"), "pacoteDeb\n");
  EXPECT_EQ(modoDeFora(raiz / "livre/Zerezi/../Zerezi/./zerezi"), "portatil\n");
  for (const auto& item : fs::recursive_directory_iterator(raiz.caminho()))
    EXPECT_FALSE(item.path().filename().string().starts_with(".zerezi-escrita-")) << item.path();
}

// Only a whole "/opt/" or "/usr/" is the system's: a folder whose name merely
// begins with those letters is the user's when the user may write it.
TEST(ModoDeInstalacao, NomeQueSoComecaComOptNaoEhDoSistema) {
  std::string modelo = "/optional-zerezi-XXXXXX";
  if (!::mkdtemp(modelo.data())) GTEST_SKIP() << "no folder can be made at the root here";
  struct Limpeza {
    std::string pasta;
    ~Limpeza() {
      std::error_code e;
      fs::remove_all(pasta, e);
    }
  } limpeza{modelo};
  fs::create_directories(modelo + "/Zerezi");
  EXPECT_EQ(detectarModoInstalacaoLinux(modelo + "/Zerezi/zerezi"), ModoInstalacaoLinux::portatil);
}

TEST(ModoDeInstalacao, PastaQueNaoExisteNaoEhGravavel) {
  PastaTemporaria raiz;
  EXPECT_TRUE(podeEscreverNaPasta(raiz.caminho().string()));
  EXPECT_FALSE(podeEscreverNaPasta(raiz / "nao-existe"));
  EXPECT_TRUE(fs::is_empty(raiz.caminho()));
}

TEST(ModoDeInstalacao, OProcessoAchaOSeuPelaPastaDoExecutavel) {
  // This program lies in a build folder its user writes.
  EXPECT_EQ(Updater::modoLinux(), ModoInstalacaoLinux::portatil);
  EXPECT_TRUE(Updater::reiniciaAoInstalar());
  EXPECT_FALSE(Updater::abreInstaladorDoSistema());
}

} // namespace
} // namespace zerezi
