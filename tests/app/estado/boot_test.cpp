// The boot's fixed order and what a start leaves behind.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/estado/app_state.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"

namespace {

class Boot : public teste::EstadoTeste {
protected:
  void iniciar() {
    passos.clear();
    estado->aoPassoDoBoot = [this](const char* p) { passos.emplace_back(p); };
    base::rodar(estado->boot());
  }
  bool passou(const std::string& p) const { return std::find(passos.begin(), passos.end(), p) != passos.end(); }
  std::size_t posicao(const std::string& p) const {
    return static_cast<std::size_t>(std::find(passos.begin(), passos.end(), p) - passos.begin());
  }
  std::vector<std::string> passos;
};

TEST_F(Boot, APrimeiraPartidaSemNadaGuardado) {
  iniciar();
  const std::vector<std::string> local = {
      "ganchos",   "preferencias", "perfis_agente", "missoes_longas", "id_aparelho",       "pesquisa_web",
      "projetos",  "execucoes_interrompidas",        "tarefas",        "equipes_de_agentes", "plugins",
      "hooks",     "executores_externos",            "automacoes",     "chaves_conhecidas",  "push",
      "mcp",       "idioma",       "provedores",    "retrato_da_conta", "agrupamento",        "espaco",
      "memorias",  "lista",        "ultima_conversa", "pronto",        "fim"};
  std::vector<std::string> vistos;
  for (const auto& p : passos) {
    if (std::find(local.begin(), local.end(), p) != local.end()) vistos.push_back(p);
  }
  EXPECT_EQ(vistos, local);
  EXPECT_FALSE(passou("adotar_sem_dono"));
  EXPECT_TRUE(estado->prontoParaAutomacoes);

  EXPECT_EQ(estado->agrupamento, zerezi::Agrupamento::projeto);
  EXPECT_EQ(store->mcpConversasLegadas(), std::vector<std::string>{});
  EXPECT_FALSE(estado->current.has_value());
  EXPECT_FALSE(estado->restaurandoConta);

  // Without a sync provider the network part stops after its first step.
  ASSERT_TRUE(teste::esperarAte([&] { return passou("rede_sem_sync"); }));
  EXPECT_FALSE(passou("rede_conta"));
}

TEST_F(Boot, OAgrupamentoVoltaAProjetoEmCadaPartida) {
  base::rodar(store->setAgrupamento("data"));
  base::rodar(store->setGruposRecolhidos({"p:Loja", "fixadas"}));
  iniciar();
  EXPECT_EQ(estado->agrupamento, zerezi::Agrupamento::projeto);
  EXPECT_EQ(store->agrupamentoSalvo(), "projeto");
  EXPECT_EQ(estado->gruposRecolhidos, (std::set<std::string>{"p:Loja", "fixadas"}));
}

TEST_F(Boot, ReabreAUltimaConversaEPublicaALista) {
  base::rodar(store->setContaLocal("  Ana@Exemplo.com "));
  auto velha = gravarConversaComMensagem("velha", 1000);
  auto ativa = gravarConversaComMensagem("ativa", 2000);
  base::rodar(store->setActiveConversation(ativa.id()));

  // A conversation without an owner is adopted by the local account.
  zerezi::Conversation orfa(zerezi::AppState::newId(), "", "", "", "órfã", 500, 500);
  base::rodar(db->upsertConversation(orfa));
  base::rodar(db->upsertMessage(zerezi::Message("m-orfa", orfa.id(), "user", {zerezi::ContentPart::text("oi")}, 500, 500)));

  iniciar();
  EXPECT_TRUE(passou("adotar_sem_dono"));
  ASSERT_TRUE(estado->current.has_value());
  EXPECT_EQ(estado->current->id(), ativa.id());
  EXPECT_EQ(estado->contaDaLista, "ana@exemplo.com");
  ASSERT_EQ(estado->conversations.size(), 3u);
  EXPECT_EQ(estado->conversations.front().id(), ativa.id());
  EXPECT_FALSE(estado->linhasDaLista.empty());
}

TEST_F(Boot, UmaConversaAtivaQueSumiuEIgnorada) {
  base::rodar(store->setActiveConversation(std::string("nao-existe")));
  iniciar();
  EXPECT_FALSE(estado->current.has_value());
}

TEST_F(Boot, ListasDeMcpAntigasSaoLembradasUmaVez) {
  base::rodar(store->setMcpsPorConversa({{"c1", {"s1"}}, {"c2", {}}, {"", {"s3"}}}));
  iniciar();
  EXPECT_EQ(store->mcpConversasLegadas(), std::vector<std::string>{"c1"});
  base::rodar(store->setMcpsPorConversa({{"c9", {"s9"}}}));
  reabrir();
  iniciar();
  EXPECT_EQ(store->mcpConversasLegadas(), std::vector<std::string>{"c1"});
}

} // namespace
