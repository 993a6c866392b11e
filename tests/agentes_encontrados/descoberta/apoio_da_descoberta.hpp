#pragma once
// Real temporary trees for the readers and the walk, over a settings store
// whose files permission is allowed.
#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "agentes_encontrados/leitores.hpp"
#include "base/tarefa.hpp"
#include "core/permissoes/permissoes.hpp"
#include "data/preferencias/store.hpp"
#include "tests/core/store_no_core.hpp"

namespace teste {

namespace fs = std::filesystem;

// The reason word of a refusal, "ok" without one, or "falha" for another error.
template <typename F>
std::string motivoDaRecusa(F chamada) {
  try {
    chamada();
    return "ok";
  } catch (const zerezi::FalhaDeAgentes& f) {
    return f.motivo();
  } catch (...) {
    return "falha";
  }
}

inline void gravar(const fs::path& caminho, const std::string& texto) {
  fs::create_directories(caminho.parent_path());
  std::ofstream(caminho, std::ios::binary) << texto;
}

class ArvoreTeste : public ::testing::Test {
protected:
  StoreNoCore uso_{zerezi::Store::instance()};

  static void SetUpTestSuite() {
    if (zerezi::Store::instance().pronto()) return;
    char* pasta = g_dir_make_tmp("descoberta-XXXXXX", nullptr);
    base::rodar(zerezi::Store::instance().init(std::string(pasta) + "/configuracoes.json"));
    g_free(pasta);
  }

  void SetUp() override {
    char* pasta = g_dir_make_tmp("arvore-XXXXXX", nullptr);
    raiz = fs::canonical(pasta).string();
    g_free(pasta);
    base::rodar(zerezi::Store::instance().gravarPermissoesDoProjeto("", "{}"));
    zerezi::Permissoes::instance().carregar();
    permitir(zerezi::Permissao::permitir);
  }

  void TearDown() override {
    std::error_code e;
    fs::remove_all(raiz, e);
  }

  void permitir(zerezi::Permissao p) {
    base::rodar(zerezi::Permissoes::instance().definir(zerezi::Capacidade::arquivos, p));
  }

  std::string raiz;
};

} // namespace teste
