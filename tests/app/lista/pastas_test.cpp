// Folders of the conversation list: create, rename, delete and their times.
#include <chrono>

#include "app/estado/familias/lista_de_conversas.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/conversation.hpp"
#include "tests/app/lista/apoio_lista.hpp"
#include "tests/comum/laco.hpp"

namespace zerezi {
namespace {

const char* const kConexao = "Esta pasta é uma conexão. Para tirá-la daqui, exclua a conexão em Conexões remotas.";
const char* const kComConversas =
    "Esta pasta tem conversas dentro. Mova ou exclua as conversas antes de excluir a pasta.";

class PastasTest : public teste::ListaTeste {
protected:
  std::vector<Conversation> todasDoBanco() { return base::rodar(db->listConversationsDaConta("")); }
  int noBanco(const std::string& projeto) {
    int n = 0;
    for (const auto& c : todasDoBanco()) n += c.projeto == projeto ? 1 : 0;
    return n;
  }
};

TEST_F(PastasTest, CreateTrimsIgnoresRepeatsAndStampsTheTime) {
  const auto antes = NucleoDoEstado::_agoraSeg();
  base::rodar(listaDeConversas(*estado).criarPasta("  Trabalho "));
  base::rodar(listaDeConversas(*estado).criarPasta("Trabalho"));
  base::rodar(listaDeConversas(*estado).criarPasta("   "));
  EXPECT_EQ(store->pastas(), std::vector<std::string>{"Trabalho"});
  auto em = store->pastasEm();
  ASSERT_TRUE(em.count("Trabalho"));
  EXPECT_GE(em["Trabalho"], antes);
  EXPECT_LE(em["Trabalho"], NucleoDoEstado::_agoraSeg());
}

TEST_F(PastasTest, ACreationAlwaysFollowsTheLastDeletionOfTheSameName) {
  base::rodar(listaDeConversas(*estado).criarPasta("X"));
  const auto criada = store->pastasEm().at("X");
  ASSERT_EQ(base::rodar(listaDeConversas(*estado).excluirPasta("X")), std::nullopt);
  const auto apagada = store->pastasApagadas().at("X");
  EXPECT_GT(apagada, criada);
  base::rodar(listaDeConversas(*estado).criarPasta("X"));
  const auto recriada = store->pastasEm().at("X");
  EXPECT_GT(recriada, apagada);
  // Within the same second both steps land exactly one second apart.
  if (NucleoDoEstado::_agoraSeg() <= criada) {
    EXPECT_EQ(apagada, criada + 1);
    EXPECT_EQ(recriada, apagada + 1);
  }
}

TEST(TempoDaPasta, OneAfterAnOppositeTimeThatIsNotEarlier) {
  const auto agora = NucleoDoEstado::_agoraSeg();
  EXPECT_EQ(ListaDeConversas::_tempoDaPasta("a", {{"a", agora + 100}}), agora + 101);
  EXPECT_GE(ListaDeConversas::_tempoDaPasta("a", {{"a", agora - 100}}), agora);
  EXPECT_GE(ListaDeConversas::_tempoDaPasta("a", {{"b", agora + 100}}), agora);
}

TEST_F(PastasTest, RenameMovesEveryConversationOfTheFolderNotOnlyThePage) {
  base::rodar(listaDeConversas(*estado).criarPasta("Velha"));
  base::rodar(listaDeConversas(*estado).criarPasta("Zeta"));
  varias(60, "Velha", 1000);
  auto arquivada = conversa("arquivada", 50, "Velha");
  base::rodar(store->definirConversaArquivada(arquivada.id(), true));
  auto semMensagem = gravarConversa("vazia", 40, "Velha");
  conversa("outra", 30, "Zeta");
  base::rodar(listaDeConversas(*estado).refreshConversations());
  ASSERT_LT(naPagina("Velha"), 62);
  const auto emAntes = store->pastasEm();

  base::rodar(listaDeConversas(*estado).renomearPasta(" Velha ", "Nova"));
  EXPECT_EQ(noBanco("Velha"), 0);
  EXPECT_EQ(noBanco("Nova"), 62);
  EXPECT_EQ(noBanco("Zeta"), 1);
  EXPECT_EQ(store->pastas(), (std::vector<std::string>{"Nova", "Zeta"}));
  EXPECT_EQ(store->pastasEm(), emAntes); // a rename keeps the folder times
  for (const auto& c : listaDeConversas(*estado).conversations) EXPECT_NE(c.projeto, "Velha");
}

TEST_F(PastasTest, RenameToItsOwnNameOrToNothingDoesNothing) {
  base::rodar(listaDeConversas(*estado).criarPasta("Igual"));
  auto c = conversa("c", 100, "Igual");
  for (auto [de, para] : {std::pair{"Igual", " Igual "}, std::pair{"Igual", ""}, std::pair{"", "Nova"}}) {
    base::rodar(listaDeConversas(*estado).renomearPasta(de, para));
    auto lida = base::rodar(db->getConversation(c.id()));
    ASSERT_TRUE(lida);
    EXPECT_EQ(lida->projeto, "Igual");
    EXPECT_EQ(lida->updatedAt, 100);
  }
  EXPECT_EQ(store->pastas(), std::vector<std::string>{"Igual"});
}

TEST_F(PastasTest, RenameCarriesTheRecentProjectOfThatName) {
  Projetos::instance().recentes = {Projeto{"Velha", "/tmp/velha"}, Projeto{"Outra", "/tmp/outra"}};
  base::rodar(listaDeConversas(*estado).renomearPasta("Velha", "Nova"));
  ASSERT_EQ(Projetos::instance().recentes.size(), 2u);
  EXPECT_EQ(Projetos::instance().recentes[0].nome, "Nova");
  EXPECT_EQ(Projetos::instance().recentes[0].caminho, "/tmp/velha");
  EXPECT_EQ(Projetos::instance().recentes[1].nome, "Outra");
}

TEST_F(PastasTest, AFolderWithLoadedConversationsIsNotDeleted) {
  base::rodar(listaDeConversas(*estado).criarPasta("Cheia"));
  conversa("dentro", 100, "Cheia");
  base::rodar(listaDeConversas(*estado).refreshConversations());
  EXPECT_EQ(listaDeConversas(*estado).conversasNaPasta(" Cheia "), 1);
  EXPECT_EQ(listaDeConversas(*estado).porQueNaoExcluir("Cheia"), std::optional<std::string>(kComConversas));
  EXPECT_EQ(base::rodar(listaDeConversas(*estado).excluirPasta("Cheia")), std::optional<std::string>(kComConversas));
  EXPECT_EQ(store->pastas(), std::vector<std::string>{"Cheia"});
  EXPECT_FALSE(store->pastasApagadas().count("Cheia"));
}

TEST_F(PastasTest, AFolderWhoseConversationsAreBeyondThePageIsNotDeletedEither) {
  base::rodar(listaDeConversas(*estado).criarPasta("Funda"));
  conversa("antiga", 1, "Funda");
  varias(50, "", 1000);
  listaDeConversas(*estado).gruposRecolhidos.insert("p:Funda"); // collapsed: never completed
  base::rodar(listaDeConversas(*estado).refreshConversations());
  ASSERT_EQ(listaDeConversas(*estado).conversasNaPasta("Funda"), 0);
  EXPECT_EQ(base::rodar(listaDeConversas(*estado).excluirPasta("Funda")), std::optional<std::string>(kComConversas));
  EXPECT_EQ(store->pastas(), std::vector<std::string>{"Funda"});
}

TEST_F(PastasTest, AnSshFolderIsAConnection) {
  Projeto ssh{"Servidor", "/srv"};
  ssh.onde = OndeMora::ssh;
  Projetos::instance().recentes = {ssh};
  EXPECT_EQ(listaDeConversas(*estado).porQueNaoExcluir(" Servidor "), std::optional<std::string>(kConexao));
  EXPECT_EQ(base::rodar(listaDeConversas(*estado).excluirPasta("Servidor")), std::optional<std::string>(kConexao));
  EXPECT_EQ(Projetos::instance().recentes.size(), 1u);
  EXPECT_EQ(listaDeConversas(*estado).porQueNaoExcluir(""), std::nullopt);
}

TEST_F(PastasTest, DeleteForgetsTheLocalProjectAndLeavesIt) {
  base::rodar(listaDeConversas(*estado).criarPasta("Proj"));
  base::rodar(listaDeConversas(*estado).reordenarPastas({"Proj", "Outra"}));
  Projetos::instance().recentes = {Projeto{"Proj", "/tmp/proj"}};
  Projetos::instance().atual = Projeto{"Proj", "/tmp/proj"};
  EXPECT_EQ(base::rodar(listaDeConversas(*estado).excluirPasta("Proj")), std::nullopt);
  EXPECT_TRUE(store->pastas().empty());
  EXPECT_EQ(store->ordemPastas(), std::vector<std::string>{"Outra"});
  EXPECT_TRUE(store->projetosApagados().count("Proj"));
  EXPECT_TRUE(Projetos::instance().recentes.empty());
  EXPECT_FALSE(Projetos::instance().atual);
}

TEST_F(PastasTest, DeletingWithTheConversationsTakesTheWholeFolder) {
  base::rodar(listaDeConversas(*estado).criarPasta("Levar"));
  varias(3, "Levar", 100);
  varias(50, "", 1000);
  base::rodar(listaDeConversas(*estado).refreshConversations());
  auto motivo = base::rodar(listaDeConversas(*estado).excluirPasta("Levar", true));
  EXPECT_EQ(noBanco("Levar"), 0);
  EXPECT_EQ(motivo, std::nullopt);
  EXPECT_TRUE(store->pastas().empty());
}

TEST_F(PastasTest, EmptyingAFolderMovesItsLoadedConversationsOut) {
  base::rodar(listaDeConversas(*estado).criarPasta("Sai"));
  varias(2, "Sai", 100);
  base::rodar(listaDeConversas(*estado).refreshConversations());
  base::rodar(listaDeConversas(*estado).tirarConversasDaPasta(" Sai "));
  EXPECT_EQ(noBanco("Sai"), 0);
  EXPECT_EQ(listaDeConversas(*estado).conversasNaPasta("Sai"), 0);
  EXPECT_EQ(store->pastas(), std::vector<std::string>{"Sai"}); // the folder itself stays
}

TEST_F(PastasTest, ReorderStoresTheOrderAndItsTime) {
  base::rodar(listaDeConversas(*estado).reordenarPastas({"b", "a"}));
  EXPECT_EQ(store->ordemPastas(), (std::vector<std::string>{"b", "a"}));
  EXPECT_GE(store->ordemPastasEm(), NucleoDoEstado::_agoraSeg() - 1);
}

} // namespace
} // namespace zerezi
