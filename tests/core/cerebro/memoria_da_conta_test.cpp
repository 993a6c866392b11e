// The account's memories as the system prompt gets them.
#include <gtest/gtest.h>

#include <string>

#include "core/cerebro/cerebro.hpp"
#include "data/registros/memoria.hpp"
#include "tests/data/banco/banco_teste.hpp"

using zerezi::Cerebro;
using zerezi::Memoria;

class MemoriaDaConta : public teste::BancoTeste {
protected:
  void guardar(const std::string& id, const std::string& conta, std::int64_t atualizada, bool ativa = true) {
    Memoria m(id, "fato " + id);
    m.conta = conta;
    m.updatedAt = atualizada;
    m.ativa = ativa;
    base::rodar(db_->upsertMemoria(m));
  }
  std::string bloco(bool ativa = true) { return base::rodar(Cerebro::blocoDeMemoria(*db_, "eu", ativa)); }
};

TEST_F(MemoriaDaConta, ListsTheActiveMemoriesOfTheAccountNewestFirst) {
  EXPECT_EQ(bloco(), "");
  guardar("velha", "eu", 1);
  guardar("nova", "eu", 5);
  guardar("desligada", "eu", 9, false);
  guardar("alheia", "outra", 9);
  EXPECT_EQ(bloco(), "O que você já sabe sobre esta pessoa (memória privada da conta, com cache neste aparelho):\n"
                     "- fato nova\n- fato velha\n"
                     "Use isso só quando for útil. Não recite a lista nem diga que tem memória.");
  EXPECT_EQ(bloco(false), "");
}

TEST_F(MemoriaDaConta, KeepsTheFortyMostRecent) {
  for (int i = 0; i < 45; ++i) guardar("m" + std::to_string(i), "eu", i);
  const std::string texto = bloco();
  EXPECT_NE(texto.find("- fato m44\n"), std::string::npos);
  EXPECT_NE(texto.find("- fato m5\n"), std::string::npos);
  EXPECT_EQ(texto.find("- fato m4\n"), std::string::npos);
}
