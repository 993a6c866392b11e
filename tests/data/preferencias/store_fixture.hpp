#pragma once
// A Store over a fresh settings file and an in-memory secret store.
#include <gtest/gtest.h>

#include <glib.h>

#include "apoio.hpp"
#include "data/preferencias/store.hpp"

namespace teste {

class StoreTest : public ::testing::Test {
protected:
  void SetUp() override { store = abrirStore(); }

  std::unique_ptr<zerezi::Store> abrirStore() {
    auto s = std::make_unique<zerezi::Store>(std::make_unique<CofreNaMemoria>(cofre));
    base::rodar(s->init(arquivo));
    return s;
  }
  // Stores raw values as an older version would have, then starts again.
  void comPreferencias(const std::map<std::string, zerezi::ValorDePreferencia>& valores) {
    base::rodar(store->persistido());
    store.reset();
    ASSERT_TRUE(g_file_set_contents(arquivo.c_str(), zerezi::ArmazemDePreferencias::codificar(valores).c_str(), -1,
                                    nullptr));
    store = abrirStore();
  }
  zerezi::ArmazemDePreferencias& prefs() { return store->preferencias(); }
  std::string bytesDoArquivo() {
    base::rodar(store->persistido());
    return lerArquivo(arquivo);
  }

  PastaTemporaria pasta;
  std::string arquivo = pasta.caminho() + "/configuracoes.json";
  std::shared_ptr<CofreNaMemoria::Estado> cofre = std::make_shared<CofreNaMemoria::Estado>();
  std::unique_ptr<zerezi::Store> store;
};

} // namespace teste
