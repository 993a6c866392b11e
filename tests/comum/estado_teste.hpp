#pragma once
// An AppState over a private application-support folder: a fresh settings
// file, an in-memory secret store and a real database file.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/conversation.hpp"
#include "tests/comum/catalogo_guardado.hpp"
#include "tests/data/preferencias/apoio.hpp"

namespace zerezi {
struct ContaEmUso;
}

namespace teste {

// The fixture holds the AppState without its definition: a test includes the
// family headers it uses and reaches them through their accessors.
class EstadoTeste : public ::testing::Test {
protected:
  EstadoTeste();
  ~EstadoTeste() override;
  void SetUp() override;
  void TearDown() override;

  // Whether a turn or a queue is still going.
  bool algoAndando() const;

  // Starts the state again over the same folder (settings and database kept).
  void reabrir();

  std::string pastaDoApp() const { return raiz_ + "/zu.varnoque.varnoque_zu"; }
  // Events of the local log written so far, as {evento, nivel, dados} lines.
  std::vector<nlohmann::json> eventos(const std::string& nome = "");

  // A conversation of the list account written straight to the database.
  zerezi::Conversation gravarConversa(const std::string& titulo, std::int64_t updatedAt,
                                      const std::string& projeto = "");
  // The same with one user message, as the list shows only conversations that have one.
  zerezi::Conversation gravarConversaComMensagem(const std::string& titulo, std::int64_t updatedAt,
                                                 const std::string& projeto = "");

  // A provider flagged for account sync ("conta-zerezi") at `endereco`, with its key stored.
  void adicionarProvedorDaConta(const std::string& endereco, const std::string& chave = "chave-1");
  // The account this state is using: its sync provider and signed-in account.
  zerezi::ContaEmUso contaDoEstado() const;
  // What start-up installs for the account clients: the account read from
  // this state; taken back by the caller.
  void lerContaDoEstado();
  // The signed-in account of this state.
  void entrarComo(const std::string& id, const std::string& nome, const std::string& email);

  std::string raiz_;
  std::shared_ptr<CofreNaMemoria::Estado> cofre = std::make_shared<CofreNaMemoria::Estado>();
  std::unique_ptr<zerezi::Store> store;
  std::unique_ptr<zerezi::Db> db;
  std::unique_ptr<zerezi::AppState> estado;

private:
  void abrir();
  std::optional<CatalogoGuardado> catalogo_;
};

} // namespace teste
