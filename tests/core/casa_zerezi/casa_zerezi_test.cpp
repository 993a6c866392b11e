#include <gtest/gtest.h>
#include <glib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/tarefa.hpp"

#include "core/casa_zerezi/casa_zerezi.hpp"

TEST(CasaZerezi, PrepareCreatesThePrivateHomeFolderUnderHome) {
  char* raiz = g_dir_make_tmp("casa-XXXXXX", nullptr);
  ASSERT_NE(raiz, nullptr);
  const std::string casa = std::string(raiz) + "/pessoa";
  g_free(raiz);
  std::filesystem::create_directories(casa);
  std::string antigo = g_getenv("HOME") ? g_getenv("HOME") : "";
  g_setenv("HOME", casa.c_str(), TRUE);
  EXPECT_EQ(zerezi::CasaZerezi::raiz(), casa + "/.zerezi");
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

// The copies the person reads in the home folder: only known folders and
// plain names, replaced whole, the last of quick successive writes kept.
TEST(CasaZerezi, ARetratoIsWrittenOnlyWhereAllowedAndTheLastOneStays) {
  char* raiz = g_dir_make_tmp("retrato-XXXXXX", nullptr);
  ASSERT_NE(raiz, nullptr);
  const std::string casa = raiz;
  g_free(raiz);
  std::string antigo = g_getenv("HOME") ? g_getenv("HOME") : "";
  g_setenv("HOME", casa.c_str(), TRUE);
  const std::string pasta = casa + "/.zerezi/mcps";
  const auto ler = [&] {
    gchar* c = nullptr;
    if (!g_file_get_contents((pasta + "/servidores.json").c_str(), &c, nullptr, nullptr)) return std::string();
    std::string r = c;
    g_free(c);
    return r;
  };

  base::rodar(zerezi::CasaZerezi::gravarRetrato("mcps", "servidores.json", "[1]"));
  EXPECT_EQ(ler(), "[1]");

  base::rodar(zerezi::CasaZerezi::gravarRetrato("outra", "x.json", "nao"));
  base::rodar(zerezi::CasaZerezi::gravarRetrato("mcps", "../fora.json", "nao"));
  base::rodar(zerezi::CasaZerezi::gravarRetrato("mcps", "com espaco", "nao"));
  EXPECT_FALSE(std::filesystem::exists(casa + "/.zerezi/outra"));
  EXPECT_FALSE(std::filesystem::exists(casa + "/.zerezi/fora.json"));
  EXPECT_FALSE(std::filesystem::exists(pasta + "/com espaco"));

  // Writes started while one runs: whichever thread ends first, the newest text stays.
  base::EscopoDeTarefas escopo;
  for (int i = 0; i < 5; ++i)
    escopo.disparar(zerezi::CasaZerezi::gravarRetrato("mcps", "servidores.json", "[" + std::to_string(i) + "]"),
                    "retrato");
  const gint64 prazo = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
  while (ler() != "[4]" && g_get_monotonic_time() < prazo) g_main_context_iteration(nullptr, FALSE);
  const gint64 depois = g_get_monotonic_time() + G_USEC_PER_SEC / 5;
  while (g_get_monotonic_time() < depois) g_main_context_iteration(nullptr, FALSE);
  EXPECT_EQ(ler(), "[4]");
  std::vector<std::string> restos;
  for (const auto& e : std::filesystem::directory_iterator(pasta)) restos.push_back(e.path().filename().string());
  EXPECT_EQ(restos, (std::vector<std::string>{"servidores.json"})) << "no .novo file is left behind";

  g_setenv("HOME", antigo.c_str(), TRUE);
  std::filesystem::remove_all(casa);
}
