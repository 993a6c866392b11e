// A statement the connection keeps prepared behaves as a fresh one on every
// loan: from the first row, with the writes made since, however the last
// loan ended.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "data/banco/sqlite.hpp"
#include "tests/data/banco/banco_teste.hpp"

using zerezi::sqlite::Conexao;
using zerezi::sqlite::Modo;

namespace {

constexpr const char* kConsulta = "SELECT n FROM t WHERE n >= ? ORDER BY n";

// Every n of the kept query from `desde`, in a loan of its own.
std::vector<std::int64_t> lidos(Conexao& c, std::int64_t desde) {
  auto cmd = c.guardado(kConsulta);
  cmd->ligar(1, desde);
  std::vector<std::int64_t> r;
  while (cmd->passo()) r.push_back(cmd->inteiro(0));
  return r;
}

} // namespace

class ComandoGuardadoTest : public teste::BancoTeste {};

TEST_F(ComandoGuardadoTest, CadaEmprestimoComecaDoInicioEVeAsEscritas) {
  const std::string arquivo = raiz_ + "/guardado.db";
  Conexao c(arquivo, Modo::criar);
  c.executar("PRAGMA journal_mode = WAL; CREATE TABLE t (n INTEGER); INSERT INTO t VALUES (1), (2), (3)");
  Conexao outra(arquivo, Modo::leituraEEscrita);

  EXPECT_EQ(lidos(c, 2), (std::vector<std::int64_t>{2, 3}));

  // A loan left in the middle of its rows, by a break or by an error.
  {
    auto cmd = c.guardado(kConsulta);
    cmd->ligar(1, std::int64_t(1));
    ASSERT_TRUE(cmd->passo());
  }
  EXPECT_THROW(
      {
        auto cmd = c.guardado(kConsulta);
        cmd->ligar(1, std::int64_t(1));
        cmd->passo();
        throw std::runtime_error("no meio");
      },
      std::runtime_error);

  // Nothing of those loans stays: no snapshot held, no binding kept.
  outra.executar("INSERT INTO t VALUES (4)");
  EXPECT_EQ(lidos(c, 1), (std::vector<std::int64_t>{1, 2, 3, 4}));

  // A nested loan of the same query runs on its own statement.
  {
    auto fora = c.guardado(kConsulta);
    fora->ligar(1, std::int64_t(3));
    ASSERT_TRUE(fora->passo());
    EXPECT_EQ(lidos(c, 2), (std::vector<std::int64_t>{2, 3, 4}));
    EXPECT_EQ(fora->inteiro(0), 3);
    ASSERT_TRUE(fora->passo());
    EXPECT_EQ(fora->inteiro(0), 4);
  }

  // The kept statements do not hold the file open.
  EXPECT_NO_THROW(c.fechar());
  EXPECT_NO_THROW(outra.fechar());
}
