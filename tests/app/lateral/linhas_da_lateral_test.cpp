// The sidebar's pure rules: relative times, the tab to follow, the tabs'
// names, the left mark of a row and the folder order after a drag.
#include <gtest/gtest.h>

#include <ctime>

#include "app/lateral/linhas_da_lateral.hpp"
#include "core/projetos/projetos.hpp"

namespace zerezi::lateral {
namespace {

TEST(Quando, WholeTruncatedUnitsThenTheDayAndMonth) {
  const std::int64_t agora = 1'700'000'000'000;
  struct {
    std::int64_t atras;
    const char* esperado;
  } casos[] = {{59'000, "agora"},          {-5'000, "agora"},         {60'000, "1 min"},
               {59 * 60'000 + 59'000, "59 min"}, {61 * 60'000, "1 h"},      {23 * 3'600'000 + 3'599'000, "23 h"},
               {86'400'000, "1 d"},        {6 * 86'400'000 + 1, "6 d"}};
  for (const auto& c : casos) EXPECT_EQ(quando(agora - c.atras, agora), c.esperado) << c.atras;

  const std::int64_t antes = agora - 8LL * 86'400'000;
  const std::time_t s = static_cast<std::time_t>(antes / 1000);
  std::tm tm{};
  localtime_r(&s, &tm);
  char esperado[16];
  std::snprintf(esperado, sizeof esperado, "%02d/%02d", tm.tm_mday, tm.tm_mon + 1);
  EXPECT_EQ(quando(antes, agora), esperado);
}

TEST(TipoDeAbaParaContexto, FollowsTheConversationOnlyWhenItChanged) {
  const std::vector<int> tres{0, 1, 2};
  struct {
    bool mudou;
    std::optional<int> daConversa;
    std::vector<int> tipos;
    int atual;
    int esperado;
  } casos[] = {
      {true, 2, tres, 0, 2},          // a newly opened SSH conversation
      {false, 2, tres, 1, 1},         // a hand-picked tab stays
      {true, std::nullopt, tres, 1, 1}, // no conversation open
      {true, 5, tres, 1, 1},          // a type without a tab
      {false, std::nullopt, {1, 2}, 0, 1}, // the current tab is gone: the first
      {true, 1, {}, 2, 0},            // no tabs
  };
  for (const auto& c : casos)
    EXPECT_EQ(tipoDeAbaParaContexto(c.mudou, c.daConversa, c.tipos, c.atual), c.esperado);
}

TEST(CalcularAbas, SshNamesLeaveTheLocalTabAndCountsAddUp) {
  Projeto ssh;
  ssh.nome = "Servidor";
  ssh.onde = OndeMora::ssh;
  Projeto local;
  local.nome = "Casa";
  const auto r = calcularAbas({"Notas", "Servidor"}, {ssh, local}, {{"Casa", 3}, {"Servidor", 2}, {"Antiga", 4}}, 7);
  EXPECT_EQ(r.locais, (std::vector<std::string>{"Notas", "Casa", "Antiga"}));
  EXPECT_EQ(r.remotos, std::set<std::string>{"Servidor"});
  ASSERT_EQ(r.abas.size(), 3u);
  EXPECT_EQ(r.abas[0], (Aba{"Chats", kAbaChats, 7}));
  EXPECT_EQ(r.abas[1], (Aba{"Local", kAbaLocal, 7}));
  EXPECT_EQ(r.abas[2], (Aba{"Remoto", kAbaRemoto, 2}));
  EXPECT_EQ(tipoDaConversaNaLista("", r.remotos), kAbaChats);
  EXPECT_EQ(tipoDaConversaNaLista("Servidor", r.remotos), kAbaRemoto);
  EXPECT_EQ(tipoDaConversaNaLista("Notas", r.remotos), kAbaLocal);
}

TEST(MarcaDaEsquerda, TheFirstRuleThatHoldsWins) {
  struct {
    SinaisDaLinha s;
    MarcaDaEsquerda esperada;
  } casos[] = {
      {{true, true, true, true, true, true}, MarcaDaEsquerda::status},
      {{false, true, true, false, false, false}, MarcaDaEsquerda::zu}, // ZU even in code mode
      {{false, false, true, true, true, false}, MarcaDaEsquerda::codigo},
      {{false, false, false, true, true, true}, MarcaDaEsquerda::mcp},
      {{false, false, false, false, true, true}, MarcaDaEsquerda::remota},
      {{false, false, false, false, false, true}, MarcaDaEsquerda::soNesteAparelho},
      {{}, MarcaDaEsquerda::conversa},
  };
  for (const auto& c : casos) EXPECT_EQ(marcaDaEsquerda(c.s), c.esperada) << nomeDaMarca(c.esperada);
}

TEST(OrdemAposArrastar, PutsTheFolderJustBeforeTheTarget) {
  std::vector<LinhaDaLista> g{CabecalhoDeGrupo{"fixadas"}, CabecalhoDeGrupo{"p:A"}, CabecalhoDeGrupo{"p:B"},
                              CabecalhoDeGrupo{"p:C"}, CabecalhoDeGrupo{"p:"}};
  using V = std::vector<std::string>;
  EXPECT_EQ(ordemAposArrastar(g, "A", "A"), std::nullopt);
  EXPECT_EQ(ordemAposArrastar(g, "A", "C"), (V{"B", "A", "C"}));
  EXPECT_EQ(ordemAposArrastar(g, "C", "A"), (V{"C", "A", "B"}));
  EXPECT_EQ(ordemAposArrastar(g, "A", "sumiu"), (V{"B", "C", "A"}));
  EXPECT_TRUE(grupoEhPasta("p:A"));
  EXPECT_FALSE(grupoEhPasta("p:"));
  EXPECT_FALSE(grupoEhPasta("fixadas"));
}

} // namespace
} // namespace zerezi::lateral
