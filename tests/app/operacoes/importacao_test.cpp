#include <gtest/gtest.h>

#include "app/estado/familias/importacao.hpp"
#include "base/fluxo.hpp"
#include "core/documentos/conversa_de_fora.hpp"
#include "core/documentos/importador.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "tests/comum/estado_teste.hpp"

namespace {

using zerezi::ConversaDeFora;
using zerezi::Importador;

TEST(Importador, StableIdsHaveTheirFixedForm) {
  // Worked out independently from the digest of the seed text.
  EXPECT_EQ(Importador::idLocal("fonte-x", "sessão-abc"), "imp-132da49ab5b4763c79ca9490ba276c6bbf030479");
  EXPECT_EQ(Importador::idLocal("fonte-x", "  SESSÃO-ABC \n"), Importador::idLocal("fonte-x", "sessão-abc"));
  EXPECT_NE(Importador::idLocal("fonte-y", "sessão-abc"), Importador::idLocal("fonte-x", "sessão-abc"));

  EXPECT_EQ(Importador::idLegado("/home/ana/.sessoes/conversa-1.jsonl"), "imp-878700113");
  EXPECT_EQ(Importador::idLegado("/tmp/ç😀.json"), "imp-628748944"); // hashed over UTF-16 units
}

class ImportacaoTest : public teste::EstadoTeste {
protected:
  static ConversaDeFora sessao(const std::string& chave, std::vector<std::pair<std::string, std::string>> trocas,
                               const std::string& fonte = "agente-a", const std::string& pasta = "Agente A") {
    ConversaDeFora c;
    c.fonteId = fonte;
    c.pasta = pasta;
    c.titulo = "Sessão " + chave;
    c.arquivo = "/home/ana/.agente/" + chave + ".jsonl";
    c.chaveEstavel = chave;
    c.quando = 1700000000000;
    c.mensagens = std::move(trocas);
    return c;
  }
};

TEST_F(ImportacaoTest, AnImportedConversationIsWrittenAsALocalOnlyConversation) {
  auto c = sessao("s1", {{"user", "oi"}, {"assistant", "olá!"}});
  EXPECT_TRUE(base::rodar(importacaoDaBiblioteca(*estado).importarConversa(c)));
  const std::string id = Importador::idLocal("agente-a", "s1");
  auto g = base::rodar(db->getConversation(id));
  ASSERT_TRUE(g);
  EXPECT_EQ(g->title, "Sessão s1");
  EXPECT_EQ(g->projeto, "Agente A");
  EXPECT_FALSE(g->sincroniza);
  EXPECT_EQ(g->createdAt, 1700000000000);
  auto ms = base::rodar(db->listMessages(id));
  ASSERT_EQ(ms.size(), 2u);
  EXPECT_EQ(ms[1].id(), id + ":1");
  EXPECT_EQ(ms[1].role, "assistant");
  EXPECT_EQ(ms[1].createdAt, 1700000000001);
  EXPECT_EQ(ms[1].status, "completed");
  EXPECT_TRUE(base::rodar(importacaoDaBiblioteca(*estado).conversaJaImportada(c)));
}

TEST_F(ImportacaoTest, ImportingAgainChangesNothingAndAGrownSessionKeepsItsId) {
  std::vector<ConversaDeFora> lista = {sessao("s1", {{"user", "oi"}}), sessao("s2", {{"user", "tchau"}})};
  std::vector<std::pair<int, int>> progresso;
  zerezi::OpcoesDeImportacao o;
  o.progresso = [&](int feitas, int total) { progresso.emplace_back(feitas, total); };
  EXPECT_EQ(base::rodar(importacaoDaBiblioteca(*estado).importarVarias(lista, o)), 2);
  EXPECT_EQ(progresso, (std::vector<std::pair<int, int>>{{1, 2}, {2, 2}}));

  // Surrounding spaces do not make a difference.
  lista[0].mensagens[0].second = "  oi \n";
  EXPECT_EQ(base::rodar(importacaoDaBiblioteca(*estado).importarVarias(lista)), 0);

  lista[1].mensagens.push_back({"assistant", "até mais"});
  EXPECT_EQ(base::rodar(importacaoDaBiblioteca(*estado).importarVarias(lista)), 1);
  const std::string id = Importador::idLocal("agente-a", "s2");
  auto ms = base::rodar(db->listMessages(id));
  ASSERT_EQ(ms.size(), 2u);
  EXPECT_EQ(ms[1].id(), id + ":1");
  EXPECT_EQ(base::rodar(db->listConversations({})).size(), 2u);
}

TEST_F(ImportacaoTest, ANewTitleAloneRewritesTheConversation) {
  auto c = sessao("s1", {{"user", "oi"}});
  base::rodar(importacaoDaBiblioteca(*estado).importarConversa(c));
  c.titulo = "Outro título";
  EXPECT_TRUE(base::rodar(importacaoDaBiblioteca(*estado).importarConversa(c)));
  EXPECT_EQ(base::rodar(db->getConversation(Importador::idLocal("agente-a", "s1")))->title, "Outro título");
}

TEST_F(ImportacaoTest, AConversationStoredUnderTheLegacyIdIsUpdatedInPlace) {
  auto c = sessao("s1", {{"user", "oi"}, {"assistant", "olá"}});
  const std::string legado = Importador::idLegado(c.arquivo);
  zerezi::Conversation antiga(legado, "", "", "", "Sessão s1", 1, 1);
  base::rodar(db->upsertConversation(antiga));
  EXPECT_TRUE(base::rodar(importacaoDaBiblioteca(*estado).conversaJaImportada(c)));
  EXPECT_EQ(base::rodar(importacaoDaBiblioteca(*estado)._idDaImportacaoExistente(c)), legado);

  EXPECT_TRUE(base::rodar(importacaoDaBiblioteca(*estado).importarConversa(c)));
  EXPECT_EQ(base::rodar(db->listMessages(legado)).size(), 2u);
  EXPECT_FALSE(base::rodar(db->getConversation(Importador::idLocal("agente-a", "s1"))));
  EXPECT_FALSE(base::rodar(importacaoDaBiblioteca(*estado).importarConversa(c)));
}

TEST_F(ImportacaoTest, FoldersAreAddedOnceAndSourcesRegisteredOnlyWhenImportsSync) {
  base::rodar(store->setPastas({"Minha"}));
  std::vector<ConversaDeFora> lista;
  for (int i = 0; i < 10; ++i) lista.push_back(sessao("s" + std::to_string(i), {{"user", "oi"}}));
  lista.push_back(sessao("b1", {{"user", "oi"}}, "agente-b", "Agente B"));
  EXPECT_EQ(base::rodar(importacaoDaBiblioteca(*estado).importarVarias(lista)), 11);
  EXPECT_EQ(store->pastas(), (std::vector<std::string>{"Minha", "Agente A", "Agente B"}));
  EXPECT_TRUE(store->fontesDeImportacaoSincronizadas().empty());

  base::rodar(store->setSincronizarImportacoes(true));
  zerezi::OpcoesDeImportacao semFontes;
  semFontes.registrarFontes = false;
  base::rodar(importacaoDaBiblioteca(*estado).importarVarias({sessao("x", {{"user", "oi"}})}, semFontes));
  EXPECT_TRUE(store->fontesDeImportacaoSincronizadas().empty());
  base::rodar(importacaoDaBiblioteca(*estado).importarVarias({sessao("x", {{"user", "oi"}})}));
  EXPECT_EQ(store->fontesDeImportacaoSincronizadas(), (std::set<std::string>{"agente-a"}));
}

} // namespace
