// The published page of the conversation list: paging, overtaken refreshes,
// filters, grouping and the completion of open folders.
#include <algorithm>
#include <chrono>
#include <set>

#include "app/estado/familias/lista_de_conversas.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "core/tarefas/trabalho_na_lista.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/conversation.hpp"
#include "tests/app/lista/apoio_lista.hpp"
#include "tests/comum/laco.hpp"

namespace zerezi {
namespace {

using namespace std::chrono_literals;

class ListaDeConversasTest : public teste::ListaTeste {};

TEST_F(ListaDeConversasTest, PagesOfFiftyAndLoadMore) {
  varias(51, "", 1000);
  base::rodar(listaDeConversas(*estado).refreshConversations());
  EXPECT_EQ(listaDeConversas(*estado).conversations.size(), 50u);
  EXPECT_TRUE(listaDeConversas(*estado).temMais);
  EXPECT_EQ(listaDeConversas(*estado).conversations.front().title, "c50"); // newest first

  base::rodar(listaDeConversas(*estado).carregarMais());
  EXPECT_EQ(listaDeConversas(*estado).tamanhoDaPagina, 100);
  EXPECT_EQ(listaDeConversas(*estado).conversations.size(), 51u);
  EXPECT_FALSE(listaDeConversas(*estado).temMais);

  // A new search goes back to the first page.
  base::rodar(listaDeConversas(*estado).search("  c1  "));
  EXPECT_EQ(listaDeConversas(*estado).busca, "c1");
  EXPECT_EQ(listaDeConversas(*estado).tamanhoDaPagina, 50);
}

TEST_F(ListaDeConversasTest, ArchivedConversationsStayOutOfThePage) {
  auto a = conversa("arquivada", 10);
  conversa("visivel", 20);
  base::rodar(store->definirConversaArquivada(a.id(), true));
  base::rodar(listaDeConversas(*estado).refreshConversations());
  ASSERT_EQ(listaDeConversas(*estado).conversations.size(), 1u);
  EXPECT_EQ(listaDeConversas(*estado).conversations[0].title, "visivel");
}

TEST_F(ListaDeConversasTest, TheCountsFollowTheSearchAndLeaveTheArchivedOut) {
  conversa("bolo solto", 50);
  auto arquivada = conversa("bolo arquivado", 40);
  conversa("outra solta", 30);
  conversa("bolo na pasta", 20, "A");
  conversa("nada na pasta", 10, "A");
  base::rodar(store->definirConversaArquivada(arquivada.id(), true));
  base::rodar(listaDeConversas(*estado).refreshConversations());
  EXPECT_EQ(listaDeConversas(*estado).soltasNaLista, 2);
  EXPECT_EQ(listaDeConversas(*estado).contagemPorProjeto["A"], 2);
  base::rodar(listaDeConversas(*estado).search("bolo"));
  EXPECT_EQ(listaDeConversas(*estado).soltasNaLista, 1);
  EXPECT_EQ(listaDeConversas(*estado).contagemPorProjeto["A"], 1);
  base::rodar(listaDeConversas(*estado).search("ninguém"));
  EXPECT_EQ(listaDeConversas(*estado).soltasNaLista, 0) << "no loose chat matches";
}

// The folders holding conversations do not depend on the words: a search
// keeps those of the account's last read, any other refresh reads them
// again, and so does a search once they were cleared (a change of owner).
TEST_F(ListaDeConversasTest, ASearchKeepsTheFoldersReadAndOtherRefreshesReadThemAgain) {
  auto& lista = listaDeConversas(*estado);
  conversa("bolo em A", 20, "A");
  base::rodar(lista.refreshConversations());
  EXPECT_EQ(lista.projetosComConversas, (std::set<std::string>{"A"}));
  conversa("bolo em B", 30, "B");
  base::rodar(lista.search("bolo"));
  EXPECT_EQ(lista.conversations.size(), 2u) << "the words are searched anew";
  EXPECT_EQ(lista.projetosComConversas, (std::set<std::string>{"A"}));
  base::rodar(lista.refreshConversations());
  EXPECT_EQ(lista.projetosComConversas, (std::set<std::string>{"A", "B"}));
  conversa("bolo em C", 40, "C");
  lista.projetosComConversas.clear();
  base::rodar(lista.search("em"));
  EXPECT_EQ(lista.projetosComConversas, (std::set<std::string>{"A", "B", "C"}));
}

TEST_F(ListaDeConversasTest, OnlyTheLatestRefreshPublishes) {
  varias(5, "", 100, "tudo");
  conversa("procurada", 500);
  base::EscopoDeTarefas escopo;
  escopo.disparar(listaDeConversas(*estado).refreshConversations(), "refresh antigo");
  ASSERT_TRUE(teste::esperarAte([&] { return listaDeConversas(*estado).geracaoDaLista == 1; }));
  // The older refresh is now waiting on the database; the search overtakes it.
  base::rodar(listaDeConversas(*estado).search("procurada"));
  ASSERT_TRUE(teste::esperarAte([&] { return escopo.emAndamento() == 0; }));
  ASSERT_EQ(listaDeConversas(*estado).conversations.size(), 1u);
  EXPECT_EQ(listaDeConversas(*estado).conversations[0].title, "procurada");
}

TEST_F(ListaDeConversasTest, ARefreshThatStraddlesAnAccountSwitchIsDropped) {
  conversa("minha", 100);
  base::EscopoDeTarefas escopo;
  escopo.disparar(listaDeConversas(*estado).refreshConversations(), "refresh");
  ASSERT_TRUE(teste::esperarAte([&] { return listaDeConversas(*estado).geracaoDaLista == 1; }));
  base::rodar(store->setContaLocal("outra@conta"));
  ASSERT_TRUE(teste::esperarAte([&] { return escopo.emAndamento() == 0; }));
  EXPECT_TRUE(listaDeConversas(*estado).conversations.empty());
  EXPECT_TRUE(listaDeConversas(*estado).linhasDaLista.empty());
}

TEST_F(ListaDeConversasTest, FilterByProjectsAndLooseChats) {
  conversa("solta", 300);
  conversa("a1", 200, "A");
  conversa("b1", 100, "B");

  struct Caso {
    std::optional<FiltroDaLista> filtro;
    std::set<std::string> titulos;
  };
  base::rodar(listaDeConversas(*estado).refreshConversations());
  const Caso casos[] = {
      {std::nullopt, {"solta", "a1", "b1"}},
      {FiltroDaLista{false, {"A"}}, {"a1"}},
      {FiltroDaLista{true, {"B"}}, {"solta", "b1"}},
      {FiltroDaLista{true, {}}, {"solta"}},
      {FiltroDaLista{false, {}}, {}},
  };
  for (const auto& caso : casos) {
    base::rodar(listaDeConversas(*estado).filtrarLista(caso.filtro));
    std::set<std::string> vistos;
    for (const auto& c : listaDeConversas(*estado).conversations) vistos.insert(c.title);
    EXPECT_EQ(vistos, caso.titulos);
    EXPECT_TRUE(listaDeConversas(*estado).listaPublicadaCorresponde(caso.filtro));
  }
}

TEST_F(ListaDeConversasTest, TheSameFilterTwiceDoesNotRefreshAndANewOneResetsThePage) {
  varias(3, "A", 100);
  FiltroDaLista f{false, {"A"}};
  base::rodar(listaDeConversas(*estado).filtrarLista(f));
  base::rodar(listaDeConversas(*estado).carregarMais());
  EXPECT_EQ(listaDeConversas(*estado).tamanhoDaPagina, 100);
  const auto geracao = listaDeConversas(*estado).geracaoDaLista;
  base::rodar(listaDeConversas(*estado).filtrarLista(f));
  EXPECT_EQ(listaDeConversas(*estado).geracaoDaLista, geracao);
  EXPECT_EQ(listaDeConversas(*estado).tamanhoDaPagina, 100);

  base::rodar(listaDeConversas(*estado).filtrarLista(FiltroDaLista{true, {"A"}}));
  EXPECT_EQ(listaDeConversas(*estado).tamanhoDaPagina, 50);
  EXPECT_GT(listaDeConversas(*estado).geracaoDaLista, geracao);
}

TEST(FiltrosDeConversas, Equality) {
  EXPECT_TRUE(filtrosDeConversasIguais(std::nullopt, std::nullopt));
  EXPECT_FALSE(filtrosDeConversasIguais(FiltroDaLista{}, std::nullopt));
  EXPECT_TRUE(filtrosDeConversasIguais(FiltroDaLista{true, {"a", "b"}}, FiltroDaLista{true, {"b", "a"}}));
  EXPECT_FALSE(filtrosDeConversasIguais(FiltroDaLista{true, {"a"}}, FiltroDaLista{false, {"a"}}));
  EXPECT_FALSE(filtrosDeConversasIguais(FiltroDaLista{true, {"a"}}, FiltroDaLista{true, {"a", "b"}}));
}

TEST_F(ListaDeConversasTest, AnOpenFolderIsCompletedAndACollapsedOneWaitsUntilOpened) {
  // 80 conversations of "Grande": 10 of them newer than the 40 loose ones.
  varias(70, "Grande", 1000, "velha");
  varias(40, "", 5000, "solta");
  varias(10, "Grande", 9000, "nova");
  varias(30, "Recolhida", 100, "r");

  base::rodar(listaDeConversas(*estado).alternarGrupo("p:Recolhida"));
  ASSERT_TRUE(listaDeConversas(*estado).grupoRecolhido("p:Recolhida"));
  EXPECT_EQ(store->gruposRecolhidos(), std::vector<std::string>{"p:Recolhida"});
  base::rodar(listaDeConversas(*estado).refreshConversations());
  ASSERT_TRUE(teste::esperarAte([&] { return naPagina("Grande") == 80; }));
  teste::girar(50ms);
  EXPECT_EQ(naPagina("Recolhida"), 0);
  EXPECT_EQ(listaDeConversas(*estado).conversations.size(), 120u);
  for (std::size_t i = 1; i < listaDeConversas(*estado).conversations.size(); ++i)
    EXPECT_GE(listaDeConversas(*estado).conversations[i - 1].updatedAt,
              listaDeConversas(*estado).conversations[i].updatedAt);

  base::rodar(listaDeConversas(*estado).alternarGrupo("p:Recolhida"));
  EXPECT_EQ(naPagina("Recolhida"), 30);
  EXPECT_FALSE(listaDeConversas(*estado).grupoRecolhido("p:Recolhida"));
}

TEST_F(ListaDeConversasTest, OnePublicationCompletesAtMostSixFolders) {
  varias(50, "", 10000, "solta");
  for (int i = 0; i < 7; ++i) varias(2, "P" + std::to_string(i), 100 + i * 10);
  base::rodar(listaDeConversas(*estado).refreshConversations());
  ASSERT_TRUE(teste::esperarAte([&] { return listaDeConversas(*estado).conversations.size() == 62u; }));
  teste::girar(100ms);
  EXPECT_EQ(listaDeConversas(*estado).conversations.size(), 62u);
  int completas = 0;
  for (int i = 0; i < 7; ++i) completas += naPagina("P" + std::to_string(i)) == 2 ? 1 : 0;
  EXPECT_EQ(completas, 6);
}

// The page is drawn before its open folders are completed: a completion
// publishes the list again, and one landing before the page's first frame
// held that frame back.
TEST_F(ListaDeConversasTest, OpenFoldersAreCompletedOnlyAFrameAfterThePageIsPublished) {
  varias(50, "", 10000, "solta");
  varias(2, "P", 100);
  const auto antes = std::chrono::steady_clock::now();
  base::rodar(listaDeConversas(*estado).refreshConversations());
  teste::girar(5ms);
  EXPECT_EQ(naPagina("P"), 0);
  ASSERT_TRUE(teste::esperarAte([&] { return naPagina("P") == 2; }));
  EXPECT_GE(std::chrono::steady_clock::now() - antes, ListaDeConversas::kEsperaParaCompletar);
}

TEST_F(ListaDeConversasTest, CollapsingTheLooseChatsChangesNoRow) {
  conversa("solta", 300);
  conversa("a1", 200, "A");
  base::rodar(listaDeConversas(*estado).refreshConversations());
  const auto antes = listaDeConversas(*estado).linhasDaLista;
  ASSERT_FALSE(antes.empty());
  base::rodar(listaDeConversas(*estado).alternarGrupo("p:"));
  EXPECT_TRUE(listaDeConversas(*estado).grupoRecolhido("p:"));
  EXPECT_EQ(listaDeConversas(*estado).linhasDaLista, antes);
}

TEST_F(ListaDeConversasTest, ListStyleIsStoredOnlyWhenItChanges) {
  EXPECT_EQ(listaDeConversas(*estado).estiloLista(), "nativo");
  int avisos = 0;
  auto ouvinte = nucleo(*estado).adicionarOuvinte([&] { ++avisos; });
  base::rodar(listaDeConversas(*estado).definirEstiloLista("nativo"));
  EXPECT_EQ(avisos, 0);
  base::rodar(listaDeConversas(*estado).definirEstiloLista("abas"));
  EXPECT_EQ(listaDeConversas(*estado).estiloLista(), "abas");
  EXPECT_EQ(avisos, 1);
  nucleo(*estado).removerOuvinte(ouvinte);
}

TEST_F(ListaDeConversasTest, WorkPerConversation) {
  auto& sessoes = motorDeTurnos(*estado).sessoes;
  auto gerando = std::make_unique<SessaoDeConversa>();
  gerando->gerando = true;
  sessoes["gera"] = std::move(gerando);
  auto falha = std::make_unique<SessaoDeConversa>();
  falha->viva = std::make_unique<Message>("m", "falha", "assistant", std::vector<ContentPart>{}, 1, 1);
  falha->viva->status = "failed";
  sessoes["falha"] = std::move(falha);
  auto desfecho = std::make_unique<SessaoDeConversa>();
  desfecho->ultimoDesfecho = TrabalhoNaLista::falhou;
  sessoes["desfecho"] = std::move(desfecho);
  auto parada = std::make_unique<SessaoDeConversa>();
  parada->ultimoDesfecho = TrabalhoNaLista::falhou;
  sessoes["tarefa"] = std::move(parada);
  sessoes["quieta"] = std::make_unique<SessaoDeConversa>();

  auto r = listaDeConversas(*estado).trabalhoDasConversasNaLista(std::map<std::string, TrabalhoNaLista>{
      {"tarefa", TrabalhoNaLista::rodando}, {"outra", TrabalhoNaLista::parado}});
  EXPECT_EQ(r.at("gera"), TrabalhoNaLista::rodando);
  EXPECT_EQ(r.at("falha"), TrabalhoNaLista::falhou);
  EXPECT_EQ(r.at("desfecho"), TrabalhoNaLista::falhou);
  EXPECT_EQ(r.at("tarefa"), TrabalhoNaLista::rodando); // a running task is not overridden
  EXPECT_EQ(r.at("outra"), TrabalhoNaLista::parado);
  EXPECT_EQ(r.count("quieta"), 0u);
}

// A page longer than the first part: that part is shown at once, the whole
// page once read; the rows already shown stay meanwhile, so nothing shrinks.
TEST_F(ListaDeConversasTest, ALongPageShowsItsFirstPartAtOnceAndTheWholePageAfter) {
  varias(350, "", 1000);
  auto& lista = listaDeConversas(*estado);
  lista.tamanhoDaPagina = 300;
  base::rodar(lista.refreshConversations());
  ASSERT_EQ(lista.conversations.size(), std::size_t(ListaDeConversas::kPrimeiraParte));
  EXPECT_EQ(lista.conversations.front().title, "c349");
  // The rest is read in the background; its time on a slow machine is not what is checked.
  ASSERT_TRUE(teste::esperarAte([&] { return lista.conversations.size() == 300u; }, 30s));
  EXPECT_TRUE(lista.temMais);
  std::set<std::string> ids;
  for (std::size_t i = 0; i < lista.conversations.size(); ++i) {
    EXPECT_TRUE(ids.insert(lista.conversations[i].id()).second) << i;
    EXPECT_EQ(lista.conversations[i].title, "c" + std::to_string(349 - i));
  }

  // Read again: a new conversation on top, one far down renamed meanwhile.
  conversa("nova", 9000);
  Conversation renomeada = lista.conversations[250];
  renomeada.title = "renomeada";
  base::rodar(db->upsertConversation(renomeada));
  base::rodar(lista.refreshConversations());
  ASSERT_EQ(lista.conversations.size(), 300u);
  EXPECT_EQ(lista.conversations.front().title, "nova");
  EXPECT_EQ(lista.conversations.back().title, "c51");
  EXPECT_EQ(lista.conversations[251].title, "c99"); // the row shown before, until the rest is read
  ASSERT_TRUE(teste::esperarAte([&] { return lista.conversations[251].title == "renomeada"; }, 30s));
  EXPECT_EQ(lista.conversations.size(), 300u);
  EXPECT_EQ(lista.conversations.back().title, "c51");
}

// The whole page is grouped away from the main loop; a folder collapsed
// while it was read stays collapsed when it lands. The page holds every
// conversation, so that no open folder is completed after it lands: the
// collapse's own write may outlast the landing, and a completed folder
// would grow the list past any size waited for.
TEST_F(ListaDeConversasTest, ALongPageLandsGroupedAsTheFoldersAreWhenItLands) {
  varias(200, "A", 1000, "a");
  varias(150, "B", 2000, "b");
  auto& lista = listaDeConversas(*estado);
  lista.agrupamento = Agrupamento::projeto;
  lista.tamanhoDaPagina = 400;
  base::rodar(lista.refreshConversations());
  ASSERT_EQ(lista.conversations.size(), std::size_t(ListaDeConversas::kPrimeiraParte));
  base::rodar(lista.alternarGrupo("p:B"));
  ASSERT_TRUE(teste::esperarAte([&] { return lista.conversations.size() == 350u; }, 30s));
  EXPECT_FALSE(lista.temMais);
  auto recolhidos = lista.gruposRecolhidos;
  recolhidos.erase("p:");
  EXPECT_EQ(lista.linhasDaLista,
            agruparConversas(lista.conversations, Agrupamento::projeto, store->ordemPastas(), lista._pastasDaLista(),
                             recolhidos));
  const LinhaDaLista recolhida{CabecalhoDeGrupo{"p:B", 150, true}};
  EXPECT_NE(std::find(lista.linhasDaLista.begin(), lista.linhasDaLista.end(), recolhida), lista.linhasDaLista.end());
}

TEST_F(ListaDeConversasTest, TheRestOfALongPageIsDroppedWhenASearchOvertakesIt) {
  varias(350, "", 1000);
  auto& lista = listaDeConversas(*estado);
  lista.tamanhoDaPagina = 300;
  base::rodar(lista.refreshConversations());
  base::rodar(lista.search("c34"));
  teste::girar(std::chrono::milliseconds(300));
  // c34 and c340..c349.
  ASSERT_EQ(lista.conversations.size(), 11u);
  EXPECT_FALSE(lista.temMais);
}

} // namespace
} // namespace zerezi
