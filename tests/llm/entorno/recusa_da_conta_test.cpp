#include "llm/entorno/recusa_da_conta.hpp"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "rede/llm_exception.hpp"

namespace zerezi {
namespace {

TEST(RecusaDaConta, ServiceFailureByCodeAndStoredTextByPrefix) {
  const auto http = LlmException::http(
      429,
      R"({"error": {"type": "daily_limit_reached", "message": "Limite diário do plano atingido hoje", "usage": {}}})");
  auto r = RecusaDaConta::de(http);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->tipo, TipoRecusaDaConta::limiteDoPlano);
  EXPECT_EQ(r->mensagem, "Limite diário do plano atingido hoje");
  EXPECT_TRUE(r->detalhes.json().contains("usage"));

  // Read back from the stored text, details gone, the message trimmed.
  auto lida = RecusaDaConta::de("  " + r->paraGravar() + "  ");
  ASSERT_TRUE(lida);
  EXPECT_EQ(lida->codigo, "daily_limit_reached");
  EXPECT_EQ(lida->mensagem, r->mensagem);
  EXPECT_TRUE(lida->detalhes.json().empty());

  EXPECT_FALSE(RecusaDaConta::de(LlmException("x", {.status = 500, .tipo = "guest_limit"})));
  EXPECT_FALSE(RecusaDaConta::de(LlmException("guest_limit: texto", {.status = 402}))); // never by its text
  EXPECT_FALSE(RecusaDaConta::de(std::string("insufficient_credits: ")));               // empty message
  EXPECT_FALSE(RecusaDaConta::de(std::string("Insufficient_credits: sem saldo")));      // case counts
  EXPECT_FALSE(RecusaDaConta::de(std::exception_ptr()));
  auto outra = RecusaDaConta::de(std::make_exception_ptr(std::runtime_error("guest_limit: entre na conta")));
  ASSERT_TRUE(outra);
  EXPECT_EQ(outra->tipo, TipoRecusaDaConta::limiteConvidado);
}

// Recognition of a service failure: the code decides, and only 402, 429 or
// no status at all.
TEST(RecusaDaConta, RecognitionTable) {
  struct Caso {
    std::optional<int> status;
    std::optional<std::string> tipo;
    std::optional<TipoRecusaDaConta> esperado;
  };
  const std::vector<Caso> casos = {
      {429, "daily_limit_reached", TipoRecusaDaConta::limiteDoPlano},
      {500, "daily_limit_reached", std::nullopt},
      {std::nullopt, "insufficient_credits", TipoRecusaDaConta::semSaldo},
      {402, "external_usage_limit", TipoRecusaDaConta::limiteExterno},
      {402, "guest_limit", TipoRecusaDaConta::limiteConvidado},
      {402, std::nullopt, std::nullopt},
      {402, "payment_required", std::nullopt},
      {429, "Daily_limit_reached", std::nullopt},
      {401, "insufficient_credits", std::nullopt},
  };
  for (const auto& c : casos) {
    LlmException e("insufficient_credits: sem saldo", {.status = c.status, .tipo = c.tipo});
    const auto r = RecusaDaConta::de(e);
    ASSERT_EQ(r.has_value(), c.esperado.has_value()) << c.status.value_or(0) << " " << c.tipo.value_or("-");
    if (r) {
      EXPECT_EQ(r->tipo, *c.esperado);
      EXPECT_EQ(r->codigo, *c.tipo);
      EXPECT_EQ(r->mensagem, "insufficient_credits: sem saldo") << "the text unchanged";
    }
  }

  const std::vector<std::pair<std::string, std::optional<std::string>>> textos = {
      {"  guest_limit: entre para continuar   ", "entre para continuar"},
      {"guest_limit:entre", std::nullopt},
      {"external_usage_limit: a:b", "a:b"},
      {"x guest_limit: y", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [texto, mensagem] : textos) {
    const auto r = RecusaDaConta::de(texto);
    ASSERT_EQ(r.has_value(), mensagem.has_value()) << texto;
    if (r) {
      EXPECT_EQ(r->mensagem, *mensagem);
    }
  }
  RecusaDaConta externa = *RecusaDaConta::de(std::string("external_usage_limit: limite da API"));
  EXPECT_EQ(externa.paraGravar(), "external_usage_limit: limite da API");
  EXPECT_EQ(RecusaDaConta::de(externa.paraGravar())->tipo, TipoRecusaDaConta::limiteExterno);
}

// When the quota comes back: the usage figures first, then the words.
TEST(RecusaDaConta, ReturnTable) {
  struct Caso {
    std::string codigo;
    std::string mensagem;
    const char* usage; // JSON of details.usage, or none
    RetornoDaCota retorno;
  };
  const std::vector<Caso> casos = {
      {"daily_limit_reached", "x", R"({"tokens_month": 50, "token_limit_month": 50, "tokens": 1, "token_limit": 9})",
       RetornoDaCota::proximoMes},
      {"daily_limit_reached", "x", R"({"tokens_month": 50, "token_limit_month": 0, "tokens": 9, "token_limit": 9})",
       RetornoDaCota::amanha},
      {"daily_limit_reached", "semana", R"({"tokens_month": 50, "token_limit_month": 0, "tokens": 8, "token_limit": 9})",
       RetornoDaCota::janelaDaSemana},
      {"daily_limit_reached", "x", R"({"messages": 20.7, "message_limit": 20})", RetornoDaCota::amanha},
      {"daily_limit_reached", "x", R"({"tokens": "9", "token_limit": 9})", RetornoDaCota::desconhecido},
      {"daily_limit_reached", "Volta no DIA 1 ou amanhã", nullptr, RetornoDaCota::proximoMes},
      {"daily_limit_reached", "dia 15 do mês", nullptr, RetornoDaCota::proximoMes},
      {"daily_limit_reached", "Tente AMANHÃ", nullptr, RetornoDaCota::amanha},
      {"daily_limit_reached", "tente amanha", nullptr, RetornoDaCota::amanha},
      {"daily_limit_reached", "limite da semana", nullptr, RetornoDaCota::janelaDaSemana},
      {"daily_limit_reached", "limite atingido", nullptr, RetornoDaCota::desconhecido},
      {"insufficient_credits", "volta amanhã", nullptr, RetornoDaCota::desconhecido},
      {"guest_limit", "dia 1", R"({"tokens": 9, "token_limit": 9})", RetornoDaCota::desconhecido},
  };
  for (const auto& c : casos) {
    std::string corpo = R"({"error": {"type": ")" + c.codigo + R"(", "message": ")" + c.mensagem + "\"";
    if (c.usage) corpo += std::string(R"(, "usage": )") + c.usage;
    corpo += "}}";
    const auto r = RecusaDaConta::de(LlmException::http(429, corpo));
    ASSERT_TRUE(r) << corpo;
    EXPECT_EQ(r->retorno(), c.retorno) << corpo;
  }
}

} // namespace
} // namespace zerezi
