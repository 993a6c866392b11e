#include "app/estado/familias/provedores.hpp"

#include <gtest/gtest.h>

#include "app/estado/familias/lista_de_conversas.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "data/preferencias/cofre_seguro.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "tests/comum/estado_teste.hpp"

namespace zerezi {
namespace {

ProviderProfile perfilComNome(const std::string& id, const std::string& nome = "") {
  ProviderProfile p(id);
  p.name = nome.empty() ? id : nome;
  p.model = "m-" + id;
  return p;
}

std::vector<std::string> ids(const std::vector<ProviderProfile>& lista) {
  std::vector<std::string> r;
  for (const auto& p : lista) r.push_back(p.id());
  return r;
}

class Provedores : public teste::EstadoTeste {
protected:
  void TearDown() override {
    ProvedoresEMotores::chavesDaSessao().clear();
    teste::EstadoTeste::TearDown();
  }
  std::optional<std::string> segredo(const std::string& id) { return base::rodar(store->readKey(id)); }
  int avisos = 0;
  void contarAvisos() {
    nucleo(*estado).adicionarOuvinte([this] { ++avisos; });
  }
};

TEST_F(Provedores, KeyOfPrefersTheSessionKeyEvenWhenEmpty) {
  base::rodar(store->writeKey("zerezi-local", "do-cofre"));
  base::rodar(store->writeKey("a", "chave-a"));
  ProvedoresEMotores::chavesDaSessao()["zerezi-local"] = "da-sessao";
  ProvedoresEMotores::chavesDaSessao()["vazia"] = "";
  base::rodar(store->writeKey("vazia", "guardada"));

  EXPECT_EQ(base::rodar(provedoresEMotores(*estado).keyOf("zerezi-local")), "da-sessao");
  EXPECT_EQ(base::rodar(provedoresEMotores(*estado).keyOf("vazia")), "");
  EXPECT_EQ(base::rodar(provedoresEMotores(*estado).keyOf("a")), "chave-a");
  EXPECT_EQ(base::rodar(provedoresEMotores(*estado).keyOf("nenhum")), "");
}

TEST_F(Provedores, SaveKeepsPositionsAppendsNewOnesAndOnlyTheFirstBecomesActive) {
  contarAvisos();
  base::rodar(provedoresEMotores(*estado).saveProvider(perfilComNome("a"), std::string("  sk-a  ")));
  base::rodar(provedoresEMotores(*estado).saveProvider(perfilComNome("b")));
  base::rodar(provedoresEMotores(*estado).saveProvider(perfilComNome("c")));
  auto novoA = perfilComNome("a", "Renomeado");
  base::rodar(provedoresEMotores(*estado).saveProvider(novoA));

  EXPECT_EQ(ids(provedoresEMotores(*estado).providers), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(provedoresEMotores(*estado).providers[0].name, "Renomeado");
  EXPECT_EQ(store->activeProviderId(), "a");
  EXPECT_EQ(segredo("a"), "sk-a");
  EXPECT_EQ(avisos, 4);

  reabrir();
  EXPECT_EQ(ids(store->loadProviders()), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(Provedores, BlankKeyRemovesTheStoredOneAndNoKeyLeavesItAlone) {
  base::rodar(provedoresEMotores(*estado).saveProvider(perfilComNome("a"), std::string("sk")));
  base::rodar(provedoresEMotores(*estado).saveProvider(perfilComNome("a")));
  EXPECT_EQ(segredo("a"), "sk");
  base::rodar(provedoresEMotores(*estado).saveProvider(perfilComNome("a"), std::string("   ")));
  EXPECT_EQ(segredo("a"), std::nullopt);
}

TEST_F(Provedores, SecretStoreFailureComesAfterTheListWasStored) {
  cofre->indisponivel = true;
  EXPECT_THROW(base::rodar(provedoresEMotores(*estado).saveProvider(perfilComNome("a"), std::string("sk"))),
               CofreIndisponivel);
  EXPECT_EQ(ids(store->loadProviders()), (std::vector<std::string>{"a"}));
  EXPECT_EQ(store->activeProviderId(), std::nullopt); // the operation ended at the key
}

TEST_F(Provedores, RemovingTheActiveProviderFallsToTheFirstAndKeepsTheStoredId) {
  base::rodar(provedoresEMotores(*estado).saveProvider(perfilComNome("a")));
  base::rodar(provedoresEMotores(*estado).saveProvider(perfilComNome("b"), std::string("sk-b")));
  base::rodar(provedoresEMotores(*estado).saveProvider(perfilComNome("c")));
  base::rodar(provedoresEMotores(*estado).setActiveProvider("b"));
  ASSERT_EQ(provedoresEMotores(*estado).activeProvider()->id(), "b");

  contarAvisos();
  base::rodar(provedoresEMotores(*estado).removeProvider("b"));
  EXPECT_EQ(avisos, 1);
  EXPECT_EQ(ids(provedoresEMotores(*estado).providers), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(provedoresEMotores(*estado).activeProvider()->id(), "a");
  EXPECT_EQ(store->activeProviderId(), "b");
  EXPECT_EQ(segredo("b"), std::nullopt);
}

TEST_F(Provedores, TheOpenConversationsProviderWinsWhenItStillExists) {
  EXPECT_EQ(provedoresEMotores(*estado).activeProvider(), nullptr);
  EXPECT_EQ(provedoresEMotores(*estado).provedorDaConversa(nullptr), nullptr);
  base::rodar(provedoresEMotores(*estado).saveProvider(perfilComNome("a")));
  base::rodar(provedoresEMotores(*estado).saveProvider(perfilComNome("b")));
  base::rodar(provedoresEMotores(*estado).saveProvider(perfilComNome("c")));
  base::rodar(provedoresEMotores(*estado).setActiveProvider("c"));

  struct Caso {
    std::optional<std::string> daAberta; // provider id of the open conversation; none: no conversation
    std::string ativo;
    std::string daConversa; // provider id of the asked conversation
    std::string esperadoDaConversa;
  };
  for (const auto& c : {Caso{std::nullopt, "c", "b", "b"}, Caso{std::string(""), "c", "", "c"},
                        Caso{std::string("b"), "b", "sumiu", "b"}, Caso{std::string("sumiu"), "a", "sumiu", "a"}}) {
    if (c.daAberta) {
      nucleo(*estado).current = Conversation("x", "", *c.daAberta, "", "", 1, 1);
    } else {
      nucleo(*estado).current.reset();
    }
    EXPECT_EQ(provedoresEMotores(*estado).activeProvider()->id(), c.ativo);
    Conversation pedida("y", "", c.daConversa, "", "", 1, 1);
    EXPECT_EQ(provedoresEMotores(*estado).provedorDaConversa(&pedida)->id(), c.esperadoDaConversa);
  }
}

TEST_F(Provedores, UpdateConversationModelWritesTheStoredAndTheOpenCopy) {
  auto c = gravarConversa("t", 10);
  base::rodar(db->upsertMessage(Message("m1", c.id(), "user", {ContentPart::text("oi")}, 10, 10)));
  nucleo(*estado).current = c;
  contarAvisos();
  base::rodar(provedoresEMotores(*estado).updateConversationModel(c.id(), "novo", "prov"));

  auto lida = base::rodar(db->getConversation(c.id()));
  ASSERT_TRUE(lida);
  EXPECT_EQ(lida->model, "novo");
  EXPECT_EQ(lida->providerId, "prov");
  EXPECT_GT(lida->updatedAt, 10);
  EXPECT_EQ(nucleo(*estado).current->model, "novo");
  EXPECT_EQ(nucleo(*estado).current->updatedAt, lida->updatedAt);
  ASSERT_EQ(listaDeConversas(*estado).conversations.size(), 1u);
  EXPECT_EQ(listaDeConversas(*estado).conversations[0].model, "novo");
  EXPECT_GE(avisos, 1);

  avisos = 0;
  base::rodar(provedoresEMotores(*estado).updateConversationModel("nao-existe", "x", "y"));
  EXPECT_EQ(avisos, 0);
  EXPECT_FALSE(base::rodar(db->getConversation("nao-existe")));
}

} // namespace
} // namespace zerezi
