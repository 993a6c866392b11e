#include "llm/entorno/recusa_da_conta.hpp"

#include <stdexcept>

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

} // namespace
} // namespace zerezi
