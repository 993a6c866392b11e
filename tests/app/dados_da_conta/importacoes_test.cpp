// Conversations of other assistants read again from the sources the person kept.
#include <gtest/gtest.h>

#include <stdexcept>

#include "app/estado/familias/dados_da_conta.hpp"
#include "base/fluxo.hpp"
#include "core/documentos/conversa_de_fora.hpp"
#include "core/documentos/importador.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "tests/comum/estado_teste.hpp"

namespace {

using zerezi::ConversaDeFora;
using zerezi::Importador;

class ImportacoesTest : public teste::EstadoTeste {
protected:
  void SetUp() override {
    EstadoTeste::SetUp();
    Importador::leitores()["fonte-a"] = [this]() -> base::Tarefa<std::vector<ConversaDeFora>> {
      ++leituras;
      co_return std::vector<ConversaDeFora>{sessao("s1"), sessao("s2")};
    };
    Importador::leitores()["fonte-b"] = [this]() -> base::Tarefa<std::vector<ConversaDeFora>> {
      ++leituras;
      throw std::runtime_error("pasta sumiu");
      co_return std::vector<ConversaDeFora>{};
    };
  }
  void TearDown() override {
    Importador::leitores().clear();
    EstadoTeste::TearDown();
  }

  static ConversaDeFora sessao(const std::string& chave) {
    ConversaDeFora c;
    c.fonteId = "fonte-a";
    c.pasta = "Agente A";
    c.titulo = "Sessão " + chave;
    c.arquivo = "/home/ana/.agente/" + chave + ".jsonl";
    c.chaveEstavel = chave;
    c.quando = 1700000000000;
    c.mensagens = {{"user", "oi"}, {"assistant", "olá"}};
    return c;
  }

  int leituras = 0;
};

TEST_F(ImportacoesTest, WithTheRefreshOffNoSourceIsRead) {
  base::rodar(store->setFontesDeImportacaoSincronizadas({"fonte-a"}));
  EXPECT_EQ(base::rodar(dadosDaConta(*estado).sincronizarImportacoesExternas()), 0);
  EXPECT_EQ(leituras, 0);
}

TEST_F(ImportacoesTest, EachSourceIsReadAndAFailingOneKeepsWhatCameBefore) {
  base::rodar(store->setSincronizarImportacoes(true));
  base::rodar(store->setFontesDeImportacaoSincronizadas({"fonte-a", "fonte-b"}));

  EXPECT_EQ(base::rodar(dadosDaConta(*estado).sincronizarImportacoesExternas()), 2);
  EXPECT_EQ(leituras, 2);
  EXPECT_FALSE(dadosDaConta(*estado).importandoDeFora);
  EXPECT_TRUE(base::rodar(db->getConversation(Importador::idLocal("fonte-a", "s1"))));

  // The same sessions again: nothing new to write.
  base::rodar(store->setFontesDeImportacaoSincronizadas({"fonte-a"}));
  EXPECT_EQ(base::rodar(dadosDaConta(*estado).sincronizarImportacoesExternas()), 0);
}

} // namespace
