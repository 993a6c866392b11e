// The chosen language kept in the settings.
#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include "base/tarefa.hpp"
#include "data/preferencias/store.hpp"
#include "textos/idioma.hpp"

namespace {

struct IdiomaComStore : ::testing::Test {
  void SetUp() override {
    pasta = g_dir_make_tmp("zerezi-idioma-XXXXXX", nullptr);
    arquivo = std::string(pasta) + "/configuracoes.json";
  }
  void TearDown() override {
    g_remove(arquivo.c_str());
    g_rmdir(pasta);
    g_free(pasta);
    zerezi::Idioma::definir("");
  }
  gchar* pasta = nullptr;
  std::string arquivo;
};

} // namespace

TEST_F(IdiomaComStore, TrocarGuardaEAplicaEIniciarLeDeVolta) {
  {
    zerezi::Store store;
    auto abrir = store.init(arquivo);
    base::rodar(std::move(abrir));
    zerezi::Idioma::iniciar(store);
    auto troca = zerezi::Idioma::trocar("ja");
    base::rodar(std::move(troca));
    EXPECT_EQ(zerezi::Idioma::atual(), "ja");
    EXPECT_EQ(store.idioma(), "ja");
    auto fim = store.persistido();
    base::rodar(std::move(fim));
  }
  zerezi::Idioma::definir("en");
  // The process's own store lives on, so Idioma is never left holding a dead one.
  zerezi::Store& outra = zerezi::Store::instance();
  auto abrir = outra.init(arquivo);
  base::rodar(std::move(abrir));
  zerezi::Idioma::iniciar(outra);
  EXPECT_EQ(zerezi::Idioma::atual(), "ja") << "a stored language wins over the system's";
  EXPECT_FALSE(zerezi::Idioma::revisar());
}
