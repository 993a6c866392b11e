#include <gtest/gtest.h>
#include <glib.h>
#include <sys/stat.h>

#include <filesystem>

#include "core/automacoes/casa_zerezi.hpp"

TEST(CasaZerezi, PrepareCreatesThePrivateHomeFolderUnderHome) {
  char* raiz = g_dir_make_tmp("casa-XXXXXX", nullptr);
  ASSERT_NE(raiz, nullptr);
  const std::string casa = std::string(raiz) + "/pessoa";
  g_free(raiz);
  std::filesystem::create_directories(casa);
  std::string antigo = g_getenv("HOME") ? g_getenv("HOME") : "";
  g_setenv("HOME", casa.c_str(), TRUE);
  EXPECT_EQ(zerezi::CasaZerezi::pasta(), casa + "/.zerezi");
  base::rodar(zerezi::CasaZerezi::preparar());
  struct stat st {};
  ASSERT_EQ(::stat((casa + "/.zerezi").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // A second run finds it there.
  base::rodar(zerezi::CasaZerezi::preparar());
  g_setenv("HOME", antigo.c_str(), TRUE);
  std::filesystem::remove_all(std::filesystem::path(casa).parent_path());
}
