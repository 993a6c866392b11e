// The sidebar's list model over a real database: groups, limits, tabs, the
// archived section and the folder order.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "app/estado/familias/lista_de_conversas.hpp"
#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/lateral/estado_da_lateral.hpp"
#include "base/fluxo.hpp"
#include "base/vigia_de_travamento.hpp"
#include "core/projetos/projetos.hpp"
#include "tests/app/lista/apoio_lista.hpp"
#include "tests/comum/laco.hpp"

namespace zerezi {
namespace {

using lateral::EstadoDaLateral;

// One short word per shown item, in order: "F(2)" a header with its count,
// "t:<title>" a conversation, "chats" the loose separator, "fim" the pinned
// divider, "mais:<key>:<n>", "arq:<n>".
std::vector<std::string> descrever(const std::vector<lateral::ItemDaLateral>& itens) {
  std::vector<std::string> r;
  for (const auto& i : itens) {
    if (const auto* g = std::get_if<CabecalhoDeGrupo>(&i)) r.push_back(g->chave + "(" + std::to_string(g->quantidade) + ")");
    else if (const auto* c = std::get_if<LinhaDeConversa>(&i)) r.push_back("t:" + c->conversa.title);
    else if (std::holds_alternative<lateral::InicioDosChats>(i)) r.push_back("chats");
    else if (std::holds_alternative<lateral::FimDasFixadas>(i)) r.push_back("fim");
    else if (const auto* m = std::get_if<lateral::MaisDaPasta>(&i)) r.push_back("mais:" + m->chave + ":" + std::to_string(m->quantos));
    else r.push_back("arq:" + std::to_string(std::get<lateral::CabecalhoDosArquivados>(i).quantos));
  }
  return r;
}

std::int64_t contar(const std::vector<std::string>& d, const std::string& prefixo) {
  return std::count_if(d.begin(), d.end(), [&](const std::string& s) { return s.starts_with(prefixo); });
}

Projeto projeto(const std::string& nome, OndeMora onde) {
  Projeto p;
  p.nome = nome;
  p.onde = onde;
  p.caminho = "/srv/" + nome;
  if (onde == OndeMora::ssh) p.host = "servidor.exemplo";
  return p;
}

class ModeloTest : public teste::ListaTeste {
protected:
  void fixar(Conversation c) {
    c.pinned = true;
    base::rodar(db->upsertConversation(c));
  }
  void recarregar() { base::rodar(listaDeConversas(*estado).refreshConversations()); }
  std::vector<std::string> linhas(EstadoDaLateral& m) { return descrever(m.linhasParaMostrar()); }
  std::int64_t t0 = NucleoDoEstado::nowMs() - 3'600'000;
};

TEST_F(ModeloTest, OneColumnShowsPinnedThenFoldersThenLooseChats) {
  fixar(conversa("fixa", t0 + 50));
  conversa("na pasta", t0 + 40, "Trabalho");
  conversa("solta", t0 + 30);
  recarregar();
  EstadoDaLateral m(*estado);
  EXPECT_EQ(linhas(m), (std::vector<std::string>{"fixadas(1)", "t:fixa", "fim", "p:Trabalho(1)", "t:na pasta", "chats",
                                                 "t:solta"}));
}

// A group cut by its limit gets a "more" button; a tap raises the limit.
TEST_F(ModeloTest, GroupsAreCutAtTwentyRowsUntilMoreIsAsked) {
  struct Caso {
    const char* nome;
    std::string chave;
    bool fixadas;
  } casos[] = {{"folder", "p:Grande", false}, {"pinned", "fixadas", true}};
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    TearDown();
    SetUp();
    for (int i = 0; i < 25; ++i) {
      auto c = conversa("c" + std::to_string(i), t0 + i, caso.fixadas ? "" : "Grande");
      if (caso.fixadas) fixar(c);
    }
    recarregar();
    EstadoDaLateral m(*estado);
    auto d = linhas(m);
    EXPECT_EQ(contar(d, "t:"), 20);
    ASSERT_EQ(contar(d, "mais:"), 1);
    EXPECT_EQ(*std::find_if(d.begin(), d.end(), [](auto& s) { return s.starts_with("mais:"); }), "mais:" + caso.chave + ":5");
    if (caso.fixadas) {
      auto mais = std::find(d.begin(), d.end(), "mais:fixadas:5");
      ASSERT_NE(mais + 1, d.end());
      EXPECT_EQ(*(mais + 1), "fim") << "the divider closes the pinned group after its button";
    }

    const int antes = m.geracao();
    base::rodar(m.maisDaPasta(caso.chave));
    EXPECT_EQ(m.geracao(), antes + 1);
    d = linhas(m);
    EXPECT_EQ(contar(d, "t:"), 25);
    EXPECT_EQ(contar(d, "mais:"), 0);
  }
}

TEST_F(ModeloTest, ACollapsedGroupHasNoMoreButton) {
  varias(25, "Grande", t0);
  recarregar();
  base::rodar(listaDeConversas(*estado).alternarGrupo("p:Grande"));
  EstadoDaLateral m(*estado);
  auto d = linhas(m);
  EXPECT_EQ(contar(d, "mais:"), 0);
  EXPECT_EQ(contar(d, "t:"), 0);
  EXPECT_EQ(d.front(), "p:Grande(25)");
}

TEST_F(ModeloTest, TheChatsTabHidesFolderConversationsAndCountsOnlyLoosePinned) {
  base::rodar(store->setEstiloLista("abas"));
  fixar(conversa("fixa da pasta", t0 + 50, "Trabalho"));
  conversa("na pasta", t0 + 40, "Trabalho");
  conversa("solta", t0 + 30);
  recarregar();
  EstadoDaLateral m(*estado);
  ASSERT_TRUE(m.temAbas());
  EXPECT_EQ(linhas(m), std::vector<std::string>{"t:solta"}) << "no pinned header without loose pinned ones";

  fixar(conversa("fixa solta", t0 + 60));
  recarregar();
  EXPECT_EQ(linhas(m), (std::vector<std::string>{"fixadas(1)", "t:fixa solta", "fim", "t:solta"}));

  base::rodar(m.irParaAba(1)); // Local
  EXPECT_EQ(m.tipoDaAba(), lateral::kAbaLocal);
  ASSERT_TRUE(listaDeConversas(*estado).filtroPedido);
  EXPECT_FALSE(listaDeConversas(*estado).filtroPedido->incluirChatSolto);
  EXPECT_EQ(listaDeConversas(*estado).filtroPedido->projetos, std::set<std::string>{"Trabalho"});
  EXPECT_EQ(linhas(m), (std::vector<std::string>{"fixadas(1)", "t:fixa da pasta", "fim", "p:Trabalho(1)", "t:na pasta"}));

  base::rodar(m.irParaAba(7)); // outside the tabs: ignored
  EXPECT_EQ(m.tipoDaAba(), lateral::kAbaLocal);
}

TEST_F(ModeloTest, TheTabFollowsANewlyOpenedConversationButNotAfterAManualChoice) {
  base::rodar(store->setEstiloLista("abas"));
  Projetos::instance().recentes = {projeto("Servidor", OndeMora::ssh), projeto("Casa", OndeMora::local)};
  auto remota = conversa("remota", t0 + 10, "Servidor");
  conversa("local", t0 + 5, "Casa");
  recarregar();
  EstadoDaLateral m(*estado);
  m.seguirConversa();
  EXPECT_EQ(m.tipoDaAba(), lateral::kAbaChats);
  const auto& abas = m.abasDaLista();
  ASSERT_EQ(abas.size(), 3u);
  EXPECT_EQ(abas[1].total, 1);
  EXPECT_EQ(abas[2].total, 1);

  base::rodar(operacoesDaBiblioteca(*estado).openConversation(remota.id()));
  auto filtro = m.seguirConversa();
  EXPECT_EQ(m.tipoDaAba(), lateral::kAbaRemoto);
  ASSERT_TRUE(filtro);
  EXPECT_EQ(filtro->projetos, std::set<std::string>{"Servidor"});

  base::rodar(m.irParaAba(1));
  m.seguirConversa();
  EXPECT_EQ(m.tipoDaAba(), lateral::kAbaLocal) << "the same conversation stays open";
}

TEST_F(ModeloTest, ARemovedFolderShowsOnlyInTheArchivedSection) {
  conversa("antiga", t0 + 10, "Velha");
  conversa("solta", t0 + 5);
  base::rodar(store->setProjetosApagados({{"Velha", NucleoDoEstado::_agoraSeg()}}));
  recarregar();
  EstadoDaLateral m(*estado);
  EXPECT_EQ(m.quantosArquivados(), 1);
  EXPECT_EQ(linhas(m), (std::vector<std::string>{"chats", "t:solta"}));

  base::rodar(m.escolherOrganizacao("mostrar-arquivados"));
  EXPECT_EQ(linhas(m), (std::vector<std::string>{"chats", "t:solta", "arq:1", "p:Velha(1)", "t:antiga"}));
  m.arquivadosRecolhidos = true;
  EXPECT_EQ(linhas(m), (std::vector<std::string>{"chats", "t:solta", "arq:1"}));
}

TEST_F(ModeloTest, DraggingAFolderOntoAnotherStoresTheNewOrder) {
  conversa("a", t0 + 3, "A");
  conversa("b", t0 + 2, "B");
  conversa("c", t0 + 1, "C");
  base::rodar(listaDeConversas(*estado).reordenarPastas({"A", "B", "C"}));
  recarregar();
  EstadoDaLateral m(*estado);
  base::rodar(m.reordenarPastas("A", "A"));
  EXPECT_EQ(store->ordemPastas(), (std::vector<std::string>{"A", "B", "C"}));
  base::rodar(m.reordenarPastas("A", "C"));
  EXPECT_EQ(store->ordemPastas(), (std::vector<std::string>{"B", "A", "C"}));
  auto d = linhas(m);
  EXPECT_LT(std::find(d.begin(), d.end(), "p:B(1)"), std::find(d.begin(), d.end(), "p:A(1)"));
}

TEST_F(ModeloTest, ChoosingTheStyleInForceWritesNothing) {
  recarregar();
  EstadoDaLateral m(*estado);
  base::rodar(m.escolherOrganizacao("direta"));
  EXPECT_EQ(store->estiloLista(), "nativo");
  EXPECT_FALSE(m.temAbas());
  base::rodar(m.escolherOrganizacao("abas"));
  EXPECT_EQ(store->estiloLista(), "abas");
  EXPECT_TRUE(m.temAbas());
  base::rodar(m.escolherOrganizacao("direta"));
  EXPECT_EQ(store->estiloLista(), "nativo");
}

TEST_F(ModeloTest, TheRowsAreWorkedOutAgainOnlyWhenTheListChanged) {
  conversa("um", t0 + 1);
  recarregar();
  EstadoDaLateral m(*estado);
  const auto* primeira = &m.linhasParaMostrar();
  const auto copia = descrever(*primeira);
  EXPECT_EQ(descrever(m.linhasParaMostrar()), copia);
  // Edited in place, not replaced: still a new list.
  std::get<LinhaDeConversa>(listaDeConversas(*estado).linhasDaLista.back()).conversa.title = "outro";
  EXPECT_EQ(descrever(m.linhasParaMostrar()).back(), "t:outro");
}

// A long list's rows are worked out on the worker that groups it, and they
// are the rows the main loop works out: pinned, cut and collapsed folders,
// a folder put away, remote and local projects, in one column and in tabs.
TEST_F(ModeloTest, ALongListLandsWithTheRowsTheMainLoopWouldWorkOut) {
  for (const bool abas : {false, true}) {
    SCOPED_TRACE(abas ? "tabs" : "one column");
    TearDown();
    SetUp();
    if (abas) base::rodar(store->setEstiloLista("abas"));
    Projetos::instance().recentes = {projeto("Servidor", OndeMora::ssh), projeto("Casa", OndeMora::local)};
    varias(60, "Casa", t0, "casa");
    varias(30, "Servidor", t0 + 100, "srv");
    varias(40, "Velha", t0 + 200, "velha");
    varias(30, "Recolhida", t0 + 300, "rec");
    varias(30, "", t0 + 400, "solta");
    fixar(conversa("fixa", t0 + 900));
    fixar(conversa("fixa da pasta", t0 + 901, "Casa"));
    base::rodar(store->setProjetosApagados({{"Velha", NucleoDoEstado::_agoraSeg()}}));
    auto& lista = listaDeConversas(*estado);
    base::rodar(lista.definirAgrupamento());
    base::rodar(lista.alternarGrupo("p:Recolhida"));
    EstadoDaLateral m(*estado);
    m.mostrarArquivados = true;
    lista.tamanhoDaPagina = 400;
    recarregar();
    ASSERT_EQ(lista.conversations.size(), std::size_t(ListaDeConversas::kPrimeiraParte));
    ASSERT_TRUE(teste::esperarAte([&] { return lista.conversations.size() == 192u; }));

    VigiaDeTravamento::instance().marcar("pousou");
    const auto prontas = linhas(m);
    EXPECT_EQ(VigiaDeTravamento::instance().passo(), "pousou") << "worked out again on the main loop";
    m.projetosMudaram();
    EXPECT_EQ(linhas(m), prontas);
    // Pinned 2, Casa and Servidor cut at 20, Velha's 20 archived, the loose 30.
    EXPECT_EQ(contar(prontas, abas ? "t:solta" : "t:"), abas ? 30 : 2 + 20 + 20 + 20 + 30);
    if (!abas) {
      EXPECT_EQ(contar(prontas, "arq:"), 1);
      EXPECT_EQ(contar(prontas, "t:velha"), 20);
      EXPECT_EQ(contar(prontas, "t:rec"), 0);
    }
  }
}

// Each thing a row shows, changed alone, gives the list a new fingerprint,
// and texts moved across a field boundary or past eight bytes count too.
TEST(ImpressaoDaListaTest, AnyEditOfWhatARowShowsChangesIt) {
  auto lista = [] {
    Conversation c("id-0123456789", "", "", "", "Um titulo bem comprido", 5, 7);
    c.projeto = "Pasta";
    return std::vector<LinhaDaLista>{CabecalhoDeGrupo{"p:Pasta", 1, false}, LinhaDeConversa{c}};
  };
  const auto base = lateral::impressaoDaLista(lista());
  EXPECT_EQ(lateral::impressaoDaLista(lista()), base);
  auto conversaDe = [](std::vector<LinhaDaLista>& l) -> Conversation& { return std::get<LinhaDeConversa>(l[1]).conversa; };
  const std::vector<std::pair<const char*, std::function<void(std::vector<LinhaDaLista>&)>>> edicoes = {
      {"titulo no fim", [&](auto& l) { conversaDe(l).title += "!"; }},
      {"titulo no meio", [&](auto& l) { conversaDe(l).title[9] = 'X'; }},
      {"texto passado de um campo ao outro",
       [&](auto& l) {
         conversaDe(l).title += "P";
         conversaDe(l).projeto = "asta";
       }},
      {"pasta", [&](auto& l) { conversaDe(l).projeto = "Outra"; }},
      {"origem", [&](auto& l) { conversaDe(l).origem = "Agentes encontrados"; }},
      {"hora", [&](auto& l) { conversaDe(l).updatedAt += 1; }},
      {"fixada", [&](auto& l) { conversaDe(l).pinned = true; }},
      {"modo", [&](auto& l) { conversaDe(l).zu = true; }},
      {"codigo", [&](auto& l) { conversaDe(l).codigo = true; }},
      {"contagem do grupo", [](auto& l) { std::get<CabecalhoDeGrupo>(l[0]).quantidade = 2; }},
      {"grupo recolhido", [](auto& l) { std::get<CabecalhoDeGrupo>(l[0]).recolhido = true; }},
      {"ordem", [](auto& l) { std::swap(l[0], l[1]); }},
      {"uma linha a menos", [](auto& l) { l.pop_back(); }},
  };
  for (const auto& [nome, editar] : edicoes) {
    SCOPED_TRACE(nome);
    auto l = lista();
    editar(l);
    EXPECT_NE(lateral::impressaoDaLista(l), base);
  }
}

} // namespace
} // namespace zerezi
