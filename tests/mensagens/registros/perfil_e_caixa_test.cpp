// The website visitor's profile and the team inbox list.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "equipe/caixa_da_equipe.hpp"
#include "mensagens/estado/perfil_visitante_site.hpp"

using nlohmann::json;
using zerezi::ConversaDaCaixa;
using zerezi::PerfilVisitanteSite;

namespace perfil_caixa_teste {

PerfilVisitanteSite perfil(const char* nome, std::int64_t asof, std::int64_t mensagem, const char* kind = "",
                           const char* fonte = "") {
  PerfilVisitanteSite p;
  p.nome = nome;
  p.asof = asof;
  p.mensagem = mensagem;
  p.kind = kind;
  p.sourceRef = fonte;
  return p;
}

TEST(PerfilVisitanteSite, StoredFormRoundTrips) {
  PerfilVisitanteSite p;
  p.nome = "Ana";
  p.email = "ana@x.com";
  p.telefone = "+5511";
  p.idCliente = "c-1";
  p.cadastroUrl = "https://loja/c/1";
  p.kind = "verified";
  p.asof = 1700000000;
  p.sourceRef = "login";
  p.mensagem = 7;
  p.identificadoEm = 1699999999;
  const auto j = p.toJson();
  std::vector<std::string> chaves;
  for (const auto& [k, v] : j.items()) chaves.push_back(k);
  EXPECT_EQ(chaves, (std::vector<std::string>{"nome", "email", "telefone", "id_cliente", "cadastro_url", "kind",
                                              "asof", "source_ref", "mensagem", "identificado_em"}));
  EXPECT_EQ(PerfilVisitanteSite::doCache(json::parse(j.dump())), p);
  EXPECT_TRUE(p.verificado());

  EXPECT_FALSE(PerfilVisitanteSite::doCache(json("Ana")));
  EXPECT_FALSE(PerfilVisitanteSite::doCache(json{{"kind", "verified"}, {"asof", 5}})); // names nobody
  const auto iso = PerfilVisitanteSite::doCache(json{{"email", "b@x.com"}, {"asof", "2024-01-02T03:04:05Z"}});
  ASSERT_TRUE(iso);
  EXPECT_EQ(iso->asof, 1704164645);
}

TEST(PerfilVisitanteSite, OnlyProfileEventsCarryOne) {
  EXPECT_FALSE(PerfilVisitanteSite::deEvento(json{{"t", "msg"}, {"nome", "Ana"}}));
  EXPECT_FALSE(PerfilVisitanteSite::deEvento(json{{"t", "perfil"}}));
  const auto p = PerfilVisitanteSite::deEvento(
      json{{"t", "perfil"}, {"conta", "site:1"}, {"conversa", "c"}, {"nome", "Ana"}, {"asof", 10}, {"mensagem", 2.5}});
  ASSERT_TRUE(p);
  EXPECT_EQ(p->nome, "Ana");
  EXPECT_EQ(p->asof, 10);
  EXPECT_EQ(p->mensagem, 2);
}

TEST(PerfilVisitanteSite, MergeKeepsTheNewerAndGuardsAVerifiedIdentity) {
  const auto velho = perfil("Ana", 10, 1);
  const auto novo = perfil("Bia", 20, 1);
  struct Caso {
    std::optional<PerfilVisitanteSite> guardado, chegou, fica;
  };
  const auto verificado = perfil("Ana", 10, 1, "verified", "login");
  auto verificadoComRelogio = verificado;
  verificadoComRelogio.asof = 20;
  verificadoComRelogio.mensagem = 4;
  const Caso casos[] = {
      {std::nullopt, novo, novo},
      {velho, std::nullopt, velho},
      {std::nullopt, std::nullopt, std::nullopt},
      {velho, novo, novo},
      {novo, velho, novo},
      {perfil("Ana", 10, 1), perfil("Bia", 10, 2), perfil("Bia", 10, 2)},
      {perfil("Ana", 10, 2), perfil("Bia", 10, 2), perfil("Ana", 10, 2)}, // tie: the stored one
      {verificado, perfil("Eva", 20, 4, "", "login"), verificadoComRelogio},
      {verificado, perfil("Eva", 20, 4, "", "chat"), perfil("Eva", 20, 4, "", "chat")},
      {verificado, perfil("Eva", 20, 4, "verified", "login"), perfil("Eva", 20, 4, "verified", "login")},
      {verificado, perfil("Eva", 5, 9, "", "login"), verificado},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(PerfilVisitanteSite::mesclar(c.guardado, c.chegou), c.fica)
        << (c.guardado ? c.guardado->nome : "-") << " + " << (c.chegou ? c.chegou->nome : "-");
  }
}

TEST(CaixaDaEquipe, ConversationFieldsAndLookup) {
  const ConversaDaCaixa c(json::parse(R"({"id": "t1", "tipo": "ia", "equipe_id": "e", "nome": "Geral",
      "nao_lidas": 4.2, "arquivada_sala": true, "fixada": 1})"));
  EXPECT_EQ(c.id(), "t1");
  EXPECT_EQ(c.tipo(), "ia");
  EXPECT_EQ(c.equipeId(), "e");
  EXPECT_EQ(c.nome(), "Geral");
  EXPECT_EQ(c.naoLidas(), 4);
  EXPECT_TRUE(c.arquivada());
  EXPECT_FALSE(c.fixada());
  EXPECT_EQ(ConversaDaCaixa(json::object()).equipeId(), "");

  const std::pair<const char*, std::int64_t> atividades[] = {
      {R"({"atividade": 50, "ultima": {"quando": 40}, "criada_em": 30})", 50},
      {R"({"ultima": {"quando": 40}, "criada_em": 30})", 40},
      {R"({"ultima": "x", "criada_em": 30})", 30},
      {R"({"criada_em": "2024-01-02T03:04:05Z"})", 1704164645},
      {R"({"atividade": "ontem", "criada_em": 30})", 30},
      {R"({})", 0},
  };
  for (const auto& [j, a] : atividades) EXPECT_EQ(ConversaDaCaixa(json::parse(j)).atividade(), a) << j;

  auto& caixa = zerezi::CaixaDaEquipe::instance();
  int avisos = 0;
  const auto id = caixa.adicionarOuvinte([&] { ++avisos; });
  caixa.definirConversas({c, ConversaDaCaixa(json{{"id", "t2"}})});
  EXPECT_EQ(avisos, 1);
  ASSERT_TRUE(caixa.porId("t2"));
  EXPECT_EQ(caixa.porId("t2")->id(), "t2");
  EXPECT_FALSE(caixa.porId("t3"));
  caixa.definirConversas({});
  caixa.removerOuvinte(id);
  EXPECT_TRUE(caixa.conversas().empty());
}

} // namespace perfil_caixa_teste
