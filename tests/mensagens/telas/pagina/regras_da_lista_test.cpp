// The Messages list's rules without a display: which conversations each
// filter, origin and search keeps, the merge order, the origin options, the
// filter button's label and the row's texts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "mensagens/estado/mensageiros.hpp"
#include "mensagens/telas/filtro_mensagens.hpp"
#include "mensagens/telas/linha_da_caixa.hpp"
#include "textos/idioma.hpp"

namespace pagina_regras_teste {
namespace {

using nlohmann::json;
using zerezi::ConversaDaCaixa;
using zerezi::ConversaMsg;
using zerezi::CriteriosDaLista;
using F = zerezi::FiltroDeMensagens;

ConversaMsg canal(const std::string& conta, const std::string& id, std::int64_t em, std::int64_t naoLidas = 0,
                  const std::string& estado = "aberta", bool spam = false, const std::string& site = {}) {
  ConversaMsg c;
  c.contaId = conta;
  c.id = id;
  c.ultimoEm = em;
  c.naoLidas = naoLidas;
  c.estado = estado;
  c.spam = spam;
  c.origemSite = site;
  c.nomePerfil = id;
  return c;
}

ConversaDaCaixa sala(const std::string& id, std::int64_t atividade, json extra = json::object()) {
  json o = {{"id", id}, {"nome", "Sala " + id}, {"equipe_id", "e1"}, {"equipe_nome", "Vendas"}, {"atividade", atividade}};
  o.update(extra);
  return ConversaDaCaixa(o);
}

std::vector<std::string> chaves(const std::vector<zerezi::ConversaUnificada>& l) {
  std::vector<std::string> r;
  for (const auto& e : l) r.push_back(e.chave());
  return r;
}

class RegrasDaLista : public ::testing::Test {
protected:
  void SetUp() override { zerezi::Idioma::aplicar("pt"); }

  // Open, concluded, spam, unread-and-concluded, a site conversation from a.com, one from b.com.
  std::vector<ConversaMsg> canais = {
      canal("whatsapp:1", "aberta", 100),
      canal("whatsapp:1", "concluida", 90, 0, "concluida"),
      canal("whatsapp:1", "spam", 80, 0, "aberta", true),
      canal("whatsapp:1", "lida-nao", 70, 2, "concluida"),
      canal("site:w1", "do-a", 60, 0, "aberta", false, "a.com"),
      canal("site:w1", "do-b", 50, 1, "aberta", false, "b.com"),
  };
  std::vector<ConversaDaCaixa> equipe = {
      sala("s1", 95),
      sala("s2", 85, {{"nao_lidas", 3}}),
      sala("s3", 75, {{"arquivada", true}}),
      sala("s4", 65, {{"arquivada_sala", true}, {"equipe_id", "e2"}}),
  };
};

TEST_F(RegrasDaLista, EachFilterKeepsItsChannelAndTeamConversations) {
  struct Caso {
    F filtro;
    std::string canalEscolhido;
    std::vector<std::string> esperadas;
  };
  const std::vector<Caso> casos = {
      {F::todas, "", {"canal:whatsapp:1|aberta", "equipe:s1", "equipe:s2", "canal:site:w1|do-a", "canal:site:w1|do-b"}},
      {F::clientes, "", {"canal:whatsapp:1|aberta", "canal:site:w1|do-a", "canal:site:w1|do-b"}},
      {F::equipe, "", {"equipe:s1", "equipe:s2"}},
      // Unread ones even when concluded; team ones only with an unread count.
      {F::naoLidas, "", {"equipe:s2", "canal:whatsapp:1|lida-nao", "canal:site:w1|do-b"}},
      // Concluded, spam, and the archived team conversations only.
      {F::concluidas, "",
       {"canal:whatsapp:1|concluida", "canal:whatsapp:1|spam", "equipe:s3", "canal:whatsapp:1|lida-nao", "equipe:s4"}},
      {F::canal, "site", {"canal:site:w1|do-a", "canal:site:w1|do-b"}},
      {F::canal, "whatsapp",
       {"canal:whatsapp:1|aberta", "canal:whatsapp:1|concluida", "canal:whatsapp:1|spam", "canal:whatsapp:1|lida-nao"}},
  };
  for (const auto& c : casos) {
    CriteriosDaLista k;
    k.filtro = c.filtro;
    k.canal = c.canalEscolhido;
    EXPECT_EQ(chaves(zerezi::listaUnificada(canais, {}, equipe, k)), c.esperadas) << zerezi::textoDoFiltro(c.filtro);
  }
}

TEST_F(RegrasDaLista, MineAndNeedsYouAskTheStatesAndKeepNoTeamConversation) {
  CriteriosDaLista k;
  k.filtro = F::atribuidas;
  EXPECT_TRUE(zerezi::listaUnificada(canais, {}, equipe, k).empty()) << "no assignment known, nothing is mine";
  k.atribuidaAMim = [](const ConversaMsg& c) { return c.id == "do-a"; };
  EXPECT_EQ(chaves(zerezi::listaUnificada(canais, {}, equipe, k)), std::vector<std::string>{"canal:site:w1|do-a"});
  k.filtro = F::precisaDeVoce;
  k.precisaDeVoce = [](const ConversaMsg& c) { return c.id == "concluida" || c.id == "aberta"; };
  EXPECT_EQ(chaves(zerezi::listaUnificada(canais, {}, equipe, k)),
            (std::vector<std::string>{"canal:whatsapp:1|aberta", "canal:whatsapp:1|concluida"}));
}

TEST_F(RegrasDaLista, AnOriginNarrowsToItsAccountSiteOrTeam) {
  struct Caso {
    std::string origem;
    std::vector<std::string> esperadas;
  };
  const std::vector<Caso> casos = {
      {"whatsapp:1", {"canal:whatsapp:1|aberta"}},
      {"site:w1", {"canal:site:w1|do-a", "canal:site:w1|do-b"}},
      {"site:w1|b.com", {"canal:site:w1|do-b"}},
      {"@equipe:e1", {"equipe:s1", "equipe:s2"}},
      {"@equipe:outra", {}},
  };
  for (const auto& c : casos) {
    CriteriosDaLista k;
    k.origem = c.origem;
    EXPECT_EQ(chaves(zerezi::listaUnificada(canais, {}, equipe, k)), c.esperadas) << c.origem;
  }
}

TEST_F(RegrasDaLista, ASearchKeepsTheHitsAndTeamConversationsByNameTeamOrLastText) {
  std::vector<ConversaDaCaixa> salas = {sala("s1", 10, {{"nome", "Suporte"}}),
                                        sala("s2", 20, {{"ultima", {{"texto", "Pedido do CLIENTE"}}}}),
                                        sala("s3", 30, {{"equipe_nome", "Logística"}})};
  CriteriosDaLista k;
  k.busca = "  cliente ";
  // No hit: no channel conversation, whatever it holds.
  EXPECT_EQ(chaves(zerezi::listaUnificada(canais, {}, salas, k)), std::vector<std::string>{"equipe:s2"});
  const std::set<std::string> achadas = {"whatsapp:1|aberta", "whatsapp:1|concluida"};
  EXPECT_EQ(chaves(zerezi::listaUnificada(canais, achadas, salas, k)),
            (std::vector<std::string>{"canal:whatsapp:1|aberta", "equipe:s2"}))
      << "a hit still passes the filter";
  k.busca = "LOGÍSTICA";
  EXPECT_EQ(chaves(zerezi::listaUnificada({}, {}, salas, k)), std::vector<std::string>{"equipe:s3"});
}

TEST_F(RegrasDaLista, PinnedFirstThenNewestThenByKey) {
  std::vector<ConversaMsg> c = {canal("whatsapp:1", "b", 50), canal("whatsapp:1", "a", 50), canal("whatsapp:1", "z", 10)};
  std::vector<ConversaDaCaixa> s = {sala("velha", 1, {{"fixada", true}}), sala("igual", 50)};
  EXPECT_EQ(chaves(zerezi::listaUnificada(c, {}, s, {})),
            (std::vector<std::string>{"equipe:velha", "canal:whatsapp:1|a", "canal:whatsapp:1|b", "equipe:igual",
                                      "canal:whatsapp:1|z"}));
}

TEST_F(RegrasDaLista, OriginOptionsPerAccountDomainAndTeam) {
  std::vector<zerezi::ContaMensageiro> contas = {
      zerezi::ContaMensageiro(json{{"id", "site:w1"}, {"canal", "site"}, {"apelido", "Loja"}, {"dominios", {"a.com", "b.com"}}}),
      zerezi::ContaMensageiro(json{{"id", "site:w2"}, {"canal", "site"}, {"apelido", "Blog"}, {"dominios", {"c.com"}}}),
  };
  const auto origens = zerezi::opcoesDeOrigem(contas, canais, {{"e1", "Vendas"}}, equipe);
  std::vector<std::string> ks;
  for (const auto& o : origens) ks.push_back(o.chave);
  // The account of two domains gets both; the one whose single domain is its label gets none.
  EXPECT_EQ(ks, (std::vector<std::string>{"", "site:w1", "site:w1|a.com", "site:w1|b.com", "site:w2", "@equipe:e1"}));
  EXPECT_EQ(origens[0].rotulo, "Todas as origens");
  EXPECT_EQ(origens.back().rotulo, "Equipe · Vendas (3)");
  std::set<std::string> rotulos;
  for (const auto& o : origens) rotulos.insert(o.rotulo);
  EXPECT_EQ(rotulos.size(), origens.size()) << "every label tells its origin apart";

  EXPECT_EQ(zerezi::rotuloDaOrigem(origens, "@equipe:e1"), "Equipe · Vendas");
  EXPECT_EQ(zerezi::rotuloDaOrigem(origens, "site:w1|z.com"), zerezi::rotuloDaOrigem(origens, "site:w1"))
      << "an unknown domain falls back to its account";
  EXPECT_EQ(zerezi::rotuloDaOrigem(origens, "whatsapp:9"), "Origem indisponível");
}

TEST_F(RegrasDaLista, TheButtonShowsTheChosenOptionItsCountAndOrigin) {
  struct Caso {
    std::int64_t contagem;
    std::string detalhe;
    std::string esperado;
  };
  for (const Caso& c : std::vector<Caso>{{0, "", "Não lidas"}, {99, "", "Não lidas · 99"}, {100, "", "Não lidas · 99+"},
                                         {3, "Loja", "Não lidas · 3 · Loja"}, {0, "Loja", "Não lidas · Loja"}})
    EXPECT_EQ(zerezi::textoDoBotaoFiltro("Não lidas", c.contagem, c.detalhe), c.esperado);

  zerezi::EstadoDoFiltro e;
  e.naoLidas = 4;
  e.precisam = 2;
  e.canaisConectados = {"whatsapp", "site"};
  auto campos = zerezi::camposDoBotao(e);
  EXPECT_EQ(campos.rotulo, "Todas");
  EXPECT_FALSE(campos.cor) << "no accent under all";
  ASSERT_EQ(campos.secoes.size(), 3u);
  EXPECT_TRUE(campos.secoes[2].opcoes.empty()) << "no origin section with one origin only";
  EXPECT_EQ(campos.secoes[1].opcoes.size(), 4u);
  EXPECT_EQ(campos.secoes[1].opcoes[2].chave, "pilula-canal-whatsapp");

  e.filtro = F::precisaDeVoce;
  campos = zerezi::camposDoBotao(e);
  EXPECT_EQ(campos.rotulo, "Precisa de você");
  EXPECT_EQ(campos.contagem, 2);
  EXPECT_EQ(campos.cor, std::optional<std::uint32_t>(0xE8A317));

  e.filtro = F::canal;
  e.canal = "site";
  campos = zerezi::camposDoBotao(e);
  EXPECT_EQ(campos.rotulo, zerezi::Mensageiros::de("site")->nome());
  EXPECT_TRUE(campos.secoes[1].opcoes[3].selecionada);

  e.filtro = F::todas;
  e.origem = "whatsapp:9";
  e.origens = {{"", "Todas as origens"}, {"whatsapp:1", "WhatsApp · Loja (2)"}};
  campos = zerezi::camposDoBotao(e);
  EXPECT_EQ(campos.detalhe, "Origem indisponível");
  EXPECT_EQ(campos.secoes[2].opcoes.size(), 2u);
}

TEST(HoraDaLista, TodayYesterdayThisYearAndBefore) {
  setenv("TZ", "America/Sao_Paulo", 1);
  tzset();
  auto local = [](int ano, int mes, int dia, int h, int m) {
    std::tm x{};
    x.tm_year = ano - 1900;
    x.tm_mon = mes - 1;
    x.tm_mday = dia;
    x.tm_hour = h;
    x.tm_min = m;
    x.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&x));
  };
  const auto agora = local(2026, 1, 1, 8, 30);
  struct Caso {
    std::int64_t quando;
    const char* esperado;
  };
  const Caso casos[] = {
      {0, ""},
      {local(2026, 1, 1, 0, 5), "00:05"},
      {local(2025, 12, 31, 23, 59), "Ontem"},
      {local(2025, 12, 30, 23, 59), "30/12/25"},
      {local(2023, 12, 31, 10, 0), "31/12/23"},
  };
  for (const auto& c : casos) EXPECT_EQ(zerezi::horaDaLista(c.quando, agora), c.esperado) << c.quando;
  const auto meio = local(2026, 6, 15, 12, 0);
  EXPECT_EQ(zerezi::horaDaLista(local(2026, 1, 2, 9, 0), meio), "02/01");
  EXPECT_EQ(zerezi::horaDaLista(local(2026, 6, 14, 23, 59), meio), "Ontem");
}

TEST(TextosDaLinha, ChipPreviewAndMarkdown) {
  zerezi::Idioma::aplicar("pt");
  EXPECT_EQ(zerezi::textoDoChipDeEtiquetas({"a", "b", "c"}), "a +2");
  EXPECT_EQ(zerezi::textoDoChipDeEtiquetas({"a"}), "a");
  EXPECT_EQ(zerezi::textoDoChipDeEtiquetas({}), "");

  ConversaMsg c = canal("whatsapp:1", "c1", 10);
  c.previa = "última";
  c.rascunho = "quase";
  // A search hit's message wins over someone answering, which wins over a draft.
  EXPECT_EQ(zerezi::previaDoCanal(c, std::string("achado"), std::string("Bia"), "u1"), "achado");
  EXPECT_EQ(zerezi::previaDoCanal(c, std::nullopt, std::string("Bia"), "u1"), "Bia está respondendo…");
  EXPECT_EQ(zerezi::previaDoCanal(c, std::nullopt, std::nullopt, "u1"), "Rascunho: quase");
  c.rascunho.clear();
  EXPECT_EQ(zerezi::previaDoCanal(c, std::nullopt, std::nullopt, "u1"), c.previaComAutor("u1"));

  EXPECT_EQ(zerezi::textoSemMarcacao("# Título\n**forte** e _leve_ [site](https://x.y)   fim "),
            "Título forte e _leve_ site fim");
  EXPECT_EQ(zerezi::previaDaEquipe(sala("s", 1, {{"ultima", {{"texto", "*oi*"}}}})), "Vendas · oi");
}

} // namespace
} // namespace pagina_regras_teste
