// The team inbox list.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "equipe/caixa_da_equipe.hpp"

using nlohmann::json;
using zerezi::ConversaDaCaixa;

namespace perfil_caixa_teste {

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
