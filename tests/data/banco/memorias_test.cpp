// Memory operations: one account at a time, never the owner-less rows.
#include <gtest/gtest.h>

#include <filesystem>

#include "data/registros/memoria.hpp"
#include "tests/data/banco/banco_teste.hpp"

using zerezi::Memoria;

namespace {

Memoria memoria(const std::string& id, const std::string& conta, std::int64_t atualizada, bool ativa = true) {
  Memoria m(id, "texto " + id);
  m.conta = conta;
  m.updatedAt = atualizada;
  m.ativa = ativa;
  return m;
}

std::vector<std::string> ids(const std::vector<Memoria>& ms) {
  std::vector<std::string> r;
  for (const auto& m : ms) r.push_back(m.id());
  return r;
}

} // namespace

class MemoriasTest : public teste::BancoTeste {};

TEST_F(MemoriasTest, ListaEContagemSoDaConta) {
  for (auto m : {memoria("a", "eu", 1), memoria("b", "eu", 3, false), memoria("c", "eu", 2), memoria("d", "", 9),
                 memoria("e", "outro", 9)})
    base::rodar(db_->upsertMemoria(m));
  EXPECT_EQ(ids(base::rodar(db_->listMemorias("eu"))), (std::vector<std::string>{"b", "c", "a"}));
  EXPECT_EQ(ids(base::rodar(db_->listMemorias("eu", true))), (std::vector<std::string>{"c", "a"}));
  EXPECT_EQ(base::rodar(db_->countMemorias("eu")), 3);
  EXPECT_EQ(ids(base::rodar(db_->listMemorias(""))), std::vector<std::string>{"d"});
  EXPECT_EQ(base::rodar(db_->countMemorias("")), 1);
  EXPECT_EQ(base::rodar(db_->countMemorias("ninguém")), 0);
}

TEST_F(MemoriasTest, UpsertTrocaALinhaInteiraEApagar) {
  auto m = memoria("a", "eu", 1);
  m.remoteId = "r";
  m.origem = "chat";
  base::rodar(db_->upsertMemoria(m));
  auto nova = memoria("a", "eu", 2);
  base::rodar(db_->upsertMemoria(nova));
  EXPECT_FALSE(base::rodar(db_->memoriaPorRemoto("r", "eu")).has_value());
  EXPECT_EQ(base::rodar(db_->listMemorias("eu")).at(0), nova);
  base::rodar(db_->deleteMemoria("a"));
  EXPECT_EQ(base::rodar(db_->countMemorias("eu")), 0);
}

TEST_F(MemoriasTest, TransferirTornaAsMemoriasLocaisDaNovaConta) {
  EXPECT_EQ(base::rodar(db_->transferirMemorias("eu", "eu")), 0);
  EXPECT_EQ(base::rodar(db_->transferirMemorias("", "eu")), 0);
  EXPECT_FALSE(std::filesystem::exists(caminho()));
  for (const auto& id : {"a", "b"}) {
    auto m = memoria(id, "velha", 1);
    m.remoteId = std::string("r-") + id;
    m.remoteRevision = 7;
    m.syncState = "synced";
    base::rodar(db_->upsertMemoria(m));
  }
  base::rodar(db_->upsertMemoria(memoria("c", "", 1)));
  EXPECT_EQ(base::rodar(db_->memoriaPorRemoto("r-a", "velha"))->id(), "a");
  EXPECT_EQ(base::rodar(db_->transferirMemorias("velha", "nova")), 2);
  for (const auto& m : base::rodar(db_->listMemorias("nova"))) {
    EXPECT_FALSE(m.remoteId.has_value());
    EXPECT_EQ(m.remoteRevision, 0);
    EXPECT_EQ(m.syncState, "local");
  }
  EXPECT_EQ(base::rodar(db_->countMemorias("")), 1);
}
