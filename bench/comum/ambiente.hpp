#pragma once
// A throw-away home for benchmarks: settings with an in-memory vault, the
// database and the application state in a temporary folder removed at the end.
#include <filesystem>
#include <memory>
#include <string>

#include <glib.h>

#include "app/estado/app_state.hpp"
#include "base/tarefa.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/provider_profile.hpp"
#include "sync/zu_registros.hpp"
#include "tests/data/preferencias/apoio.hpp"

namespace bancada {

struct Ambiente {
  std::string raiz;
  std::unique_ptr<zerezi::Store> store;
  std::unique_ptr<zerezi::Db> db;
  std::unique_ptr<zerezi::AppState> estado;

  explicit Ambiente(const std::string& prefixo) {
    char* r = g_dir_make_tmp((prefixo + "-XXXXXX").c_str(), nullptr);
    raiz = r;
    g_free(r);
    // Both, so nothing a benchmark does reaches the real home.
    g_setenv("XDG_DATA_HOME", raiz.c_str(), TRUE);
    g_setenv("HOME", raiz.c_str(), TRUE);
    const std::string app = raiz + "/zu.varnoque.varnoque_zu";
    std::filesystem::create_directories(app);
    store = std::make_unique<zerezi::Store>(std::make_unique<teste::CofreNaMemoria>(
        std::make_shared<teste::CofreNaMemoria::Estado>()));
    base::rodar(store->init(app + "/configuracoes.json"));
    db = std::make_unique<zerezi::Db>();
    estado = std::make_unique<zerezi::AppState>(*store, *db);
  }
  ~Ambiente() {
    estado.reset();
    base::rodar(db->fechar());
    std::error_code ec;
    std::filesystem::remove_all(raiz, ec);
  }
  Ambiente(const Ambiente&) = delete;
  Ambiente& operator=(const Ambiente&) = delete;

  // One OpenAI-compatible provider "p1" with model "m1", made the active one.
  void usarProvedor(const std::string& baseUrl, const std::string& promptDoSistema = "") {
    zerezi::ProviderProfile p("p1");
    p.baseUrl = baseUrl;
    p.model = "m1";
    p.systemPrompt = promptDoSistema;
    estado->providers.push_back(p);
    base::rodar(store->setActiveProvider("p1"));
  }

  // Signed in to the account service at `baseUrl` as account `id`.
  void entrarNaConta(const std::string& baseUrl, const std::string& id, const std::string& email) {
    zerezi::ProviderProfile conta("conta-zerezi");
    conta.baseUrl = baseUrl;
    conta.ziVidu = true;
    estado->providers.push_back(conta);
    base::rodar(store->writeKey(conta.id(), "chave-bench"));
    zerezi::ZuAccount a;
    a.id = id;
    a.email = email;
    estado->conta = a;
  }
};

} // namespace bancada
