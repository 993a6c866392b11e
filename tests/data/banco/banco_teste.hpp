#pragma once
#include "tests/comum/arquivos.hpp"
// A private application-support folder per test, a Db with short retry
// waits, and direct SQLite access to the file for fixtures and checks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "data/banco/db.hpp"
#include "data/banco/sqlite.hpp"

namespace teste {

class BancoTeste : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // A Db as the main process makes it, with retries a few ms apart.
  std::unique_ptr<zerezi::Db> novoDb();
  // The open connection of `d` (opening it).
  std::shared_ptr<zerezi::banco::ConexaoDoBanco> abrir(zerezi::Db& d);
  // The error text of opening `d`, or "" when it opened.
  std::string erroAoAbrir(zerezi::Db& d);

  std::string pastaDoApp() const { return raiz_ + "/zu.varnoque.varnoque_zu"; }
  std::string caminho() const { return pastaDoApp() + "/varnoque_zu.db"; }
  std::string pastaDeBackups() const { return pastaDoApp() + "/db-backups"; }
  // Events of the local log written so far, as {evento, dados}.
  std::vector<nlohmann::json> eventos(const std::string& nome);

  std::unique_ptr<zerezi::Db> db_;
  std::string raiz_;
};

std::vector<std::string> arquivosDe(const std::string& pasta);
// A sound database file holding `n` conversations with a message each.
void criarBancoSao(const std::string& caminho, int n);
std::int64_t contar(const std::string& caminho, const std::string& sql);

} // namespace teste
