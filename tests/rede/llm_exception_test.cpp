// The person's text of a failed reply and the failure built from it.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "rede/llm_exception.hpp"

namespace zerezi {
namespace {

TEST(HumanError, TextOfEachStatusAndBody) {
  const std::string longa1000(1000, 'x');
  const std::string frase1000 = [] {
    std::string s;
    while (s.size() < 1000) s += "palavra ";
    return s.substr(0, 1000);
  }();
  struct Caso {
    int status;
    std::string corpo;
    std::string provedor;
    std::string esperado;
  };
  const std::vector<Caso> casos = {
      {401, "", "", "Chave rejeitada (HTTP 401)"},
      {403, "  \n ", "", "Chave rejeitada (HTTP 403)"},
      {409, "", "", "Falha HTTP 409"},
      {402, "", "", "Sem saldo disponível no Zerezi (HTTP 402)"},
      {402, "", "Acme", "Sem saldo disponível em Acme (HTTP 402)"},
      {402, R"({"error":{"message":"sem"}})", "Acme", "Sem saldo disponível em Acme (HTTP 402): sem"},
      {429, "slow down", "", "Limite de uso atingido (HTTP 429): slow down"},
      {500, "", "", "Provedor com erro (HTTP 500)"},
      {503, "  busy  ", "", "Provedor com erro (HTTP 503): busy"},
      // A provider's sentence is shown as written.
      {400, R"({"error":{"message":"The model does not exist or you lack access","type":"invalid_request_error"}})",
       "", "The model does not exist or you lack access"},
      // A single word, or 24 characters at most, follows the status text.
      {400, R"({"error":"overloaded"})", "", "Falha HTTP 400: overloaded"},
      {400, R"({"error":"dois termos curtos"})", "", "Falha HTTP 400: dois termos curtos"},
      {400, R"({"error":"exatamente vinte e cinco!"})", "", "exatamente vinte e cinco!"},
      {404, R"({"detail":"Not Found"})", "", "Endpoint ou modelo não encontrado (HTTP 404): Not Found"},
      // The member taken in order: error, else detail, else the object itself.
      {400, R"({"error":null,"detail":{"message":"m1"}})", "", "Falha HTTP 400: m1"},
      {400, R"({"error":{"detail":"d1","type":"t1"}})", "", "Falha HTTP 400: d1"},
      {400, R"({"error":{"type":"t1"}})", "", "Falha HTTP 400: t1"},
      {400, R"({"error":{"code":7}})", "", R"(Falha HTTP 400: {"code":7})"},
      {400, R"({"message":"no topo"})", "", "Falha HTTP 400: no topo"},
      {400, R"({"error":{"message":42}})", "", "Falha HTTP 400: 42"},
      {400, R"({"error":12})", "", "Falha HTTP 400: 12"},
      // Valid JSON that is not an object, and no JSON at all: the trimmed body.
      {400, R"( "só texto" )", "", R"(Falha HTTP 400: "só texto")"},
      {400, R"([1, 2])", "", "Falha HTTP 400: [1, 2]"},
      {502, "<html>Bad gateway</html>", "", "Provedor com erro (HTTP 502): <html>Bad gateway</html>"}, // 24 characters
      {502, "<html>Bad  gateway</html>", "", "<html>Bad  gateway</html>"},
      // Cut to 400 characters plus "...".
      {502, longa1000, "", "Provedor com erro (HTTP 502): " + std::string(400, 'x') + "..."},
      {502, frase1000, "", frase1000.substr(0, 400) + "..."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::to_string(c.status) + " " + c.corpo.substr(0, 60));
    EXPECT_EQ(humanError(c.status, c.corpo, c.provedor), c.esperado);
    EXPECT_EQ(LlmException::http(c.status, c.corpo, c.provedor).error(), c.esperado);
  }
}

TEST(HumanError, CutsCountUtf16UnitsAndNeverSplitACharacter) {
  // "€" is one UTF-16 unit (three bytes), "😀" two units (four bytes).
  std::string euros;
  for (int i = 0; i < 450; ++i) euros += "€";
  EXPECT_EQ(humanError(500, euros), "Provedor com erro (HTTP 500): " + euros.substr(0, 400 * 3) + "...");

  // After "a", the 200th face would take units 400 and 401: it is left out whole.
  std::string rostos = "a";
  for (int i = 0; i < 300; ++i) rostos += "😀";
  EXPECT_EQ(humanError(500, rostos), "Provedor com erro (HTTP 500): " + rostos.substr(0, 1 + 199 * 4) + "...");
}

TEST(LlmExceptionHttp, TypeAndDetailsComeFromTheErrorObjectOnly) {
  struct Caso {
    std::string corpo;
    std::optional<std::string> tipo;
    std::optional<nlohmann::json> detalhes;
  };
  const std::vector<Caso> casos = {
      {R"({"error":{"message":"The model does not exist","type":"invalid_request_error","code":"x"}})",
       "invalid_request_error",
       nlohmann::json{{"message", "The model does not exist"}, {"type", "invalid_request_error"}, {"code", "x"}}},
      {R"({"error":{"message":"m","type":"  "}})", std::nullopt, nlohmann::json{{"message", "m"}, {"type", "  "}}},
      {R"({"error":{"message":"m","type":null}})", std::nullopt, nlohmann::json{{"message", "m"}, {"type", nullptr}}},
      {R"({"error":{"type":429}})", "429", nlohmann::json{{"type", 429}}},
      {R"({"error":{"type":" rate_limit "}})", "rate_limit", nlohmann::json{{"type", " rate_limit "}}},
      {R"({"error":"overloaded"})", std::nullopt, std::nullopt},
      {R"({"detail":{"type":"t"}})", std::nullopt, std::nullopt},
      {R"(["error"])", std::nullopt, std::nullopt},
      {"not json", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.corpo);
    const LlmException e = LlmException::http(418, c.corpo);
    EXPECT_EQ(e.status(), 418);
    EXPECT_EQ(e.tipo(), c.tipo);
    ASSERT_EQ(e.detalhes() != nullptr, c.detalhes.has_value());
    if (c.detalhes) {
      EXPECT_EQ(*e.detalhes(), *c.detalhes);
    }
    EXPECT_EQ(std::string(e.what()), e.error());
  }
}

} // namespace
} // namespace zerezi
