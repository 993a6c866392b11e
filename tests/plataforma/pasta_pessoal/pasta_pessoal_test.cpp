// The home folder comes from the password database when HOME does not say,
// and the library never lands in the shared temporary folder.
#include <gtest/gtest.h>
#include <glib.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "data/registros/item_da_biblioteca.hpp"
#include "plataforma/pastas_padrao.hpp"

namespace fs = std::filesystem;

namespace {

// Puts HOME back as it was.
class SemHome {
public:
  SemHome() {
    if (const char* h = g_getenv("HOME")) antigo_ = h;
  }
  ~SemHome() {
    if (antigo_) g_setenv("HOME", antigo_->c_str(), TRUE);
    else g_unsetenv("HOME");
  }

private:
  std::optional<std::string> antigo_;
};

std::string daSenha() {
  struct passwd* p = getpwuid(getuid());
  return p && p->pw_dir ? p->pw_dir : "";
}

TEST(PastaPessoal, WithoutAUsableHomeTheHomeFolderIsThePasswordDatabases) {
  SemHome guarda;
  const std::string esperado = daSenha();
  ASSERT_FALSE(esperado.empty());
  for (const char* home : {static_cast<const char*>(nullptr), "", "relativa/casa"}) {
    if (home) g_setenv("HOME", home, TRUE);
    else g_unsetenv("HOME");
    EXPECT_EQ(plataforma::pastaPessoal(), esperado) << (home ? home : "(unset)");
    EXPECT_EQ(plataforma::pastaDeSuporteDoAplicativo().rfind(esperado + "/", 0), 0u);
    // The library's root follows it, never the temporary folder.
    const auto raizes = zerezi::biblioteca::raizesDasMidias();
    ASSERT_FALSE(raizes.empty());
    EXPECT_EQ(raizes.front(), esperado + "/.zerezi/biblioteca");
    EXPECT_NE(raizes.front().rfind(g_get_tmp_dir(), 0), 0u);
  }
}

TEST(PastaPessoal, TheLibraryIsCreatedPrivateUnderHome) {
  SemHome guarda;
  char* raiz = g_dir_make_tmp("casa-XXXXXX", nullptr);
  ASSERT_NE(raiz, nullptr);
  const std::string casa = raiz;
  g_free(raiz);
  g_setenv("HOME", casa.c_str(), TRUE);
  const std::string pasta = zerezi::biblioteca::pastaDasMidias("documentos");
  EXPECT_EQ(pasta, casa + "/.zerezi/biblioteca/documentos");
  for (const std::string& p : {casa + "/.zerezi", casa + "/.zerezi/biblioteca", pasta}) {
    struct stat st {};
    ASSERT_EQ(::stat(p.c_str(), &st), 0) << p;
    EXPECT_EQ(st.st_mode & 0777, 0700u) << p;
  }
  fs::remove_all(casa);
}

} // namespace
