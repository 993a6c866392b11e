#include "base/json_campos.hpp"

#include <gtest/gtest.h>

#include <limits>

#include <nlohmann/json.hpp>

#include "tests/comum/json_aninhado.hpp"

namespace {

namespace campo = base::campo;
using nlohmann::json;

const json kObjeto = json::parse(R"({
  "texto": "olá", "vazio": "", "nulo": null, "inteiro": 42, "fracao": -2.9, "grande": 18446744073709551615,
  "verdade": true, "lista": ["a", 1, null, {"b": 2}], "objeto": {"c": [1, 2]},
  "numeroEmTexto": " 30 ", "textoQualquer": "30 dias", "naoNumero": "trinta"
})");

constexpr auto kMaior = std::numeric_limits<std::int64_t>::max();

TEST(JsonCampos, EachReaderAcrossTheKindsOfValue) {
  struct Caso {
    const char* chave;
    const char* texto;        // texto(.., "-")
    const char* formaDeTexto; // formaDeTexto(.., "-")
    std::optional<std::int64_t> inteiro;
    std::optional<std::int64_t> inteiroOuTexto;
    std::optional<double> numero;
    bool booleano;            // booleano(.., true)
  };
  const Caso casos[] = {
      {"ausente", "-", "-", std::nullopt, std::nullopt, std::nullopt, true},
      {"nulo", "-", "-", std::nullopt, std::nullopt, std::nullopt, true},
      {"texto", "olá", "olá", std::nullopt, std::nullopt, std::nullopt, true},
      {"vazio", "", "", std::nullopt, std::nullopt, std::nullopt, true},
      {"inteiro", "-", "42", 42, 42, 42.0, true},
      {"fracao", "-", "-2.9", -2, -2, -2.9, true},
      {"grande", "-", "18446744073709551615", kMaior, kMaior, 18446744073709551615.0, true},
      {"verdade", "-", "true", std::nullopt, std::nullopt, std::nullopt, true},
      {"lista", "-", R"(["a",1,null,{"b":2}])", std::nullopt, std::nullopt, std::nullopt, true},
      {"objeto", "-", R"({"c":[1,2]})", std::nullopt, std::nullopt, std::nullopt, true},
      {"numeroEmTexto", " 30 ", " 30 ", std::nullopt, 30, std::nullopt, true},
      {"textoQualquer", "30 dias", "30 dias", std::nullopt, 30, std::nullopt, true},
      {"naoNumero", "trinta", "trinta", std::nullopt, std::nullopt, std::nullopt, true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.chave);
    EXPECT_EQ(campo::texto(kObjeto, c.chave, "-"), c.texto);
    EXPECT_EQ(campo::formaDeTexto(kObjeto, c.chave, "-"), c.formaDeTexto);
    EXPECT_EQ(campo::inteiro(kObjeto, c.chave), c.inteiro);
    EXPECT_EQ(campo::inteiroOuTexto(kObjeto, c.chave), c.inteiroOuTexto);
    EXPECT_EQ(campo::numero(kObjeto, c.chave), c.numero);
    EXPECT_EQ(campo::booleano(kObjeto, c.chave, true), c.booleano);
    const std::string_view chave = c.chave;
    EXPECT_EQ(campo::membro(kObjeto, chave) != nullptr, chave != "ausente" && chave != "nulo");
  }
  EXPECT_FALSE(campo::booleano(json::parse(R"({"v": false})"), "v", true));
  // Beyond 64 bits a number saturates instead of wrapping.
  EXPECT_EQ(campo::comoInteiro(json(1e300)), kMaior);
  EXPECT_EQ(campo::comoInteiro(json(-1e300)), std::numeric_limits<std::int64_t>::min());
}

TEST(JsonCampos, ListsAndHoldersThatAreNoObject) {
  EXPECT_EQ(campo::textos(kObjeto, "lista"), (std::vector<std::string>{"a", "1", "", R"({"b":2})"}));
  EXPECT_TRUE(campo::textos(kObjeto, "objeto").empty());
  EXPECT_EQ(campo::comoTexto(json()), "");
  // An ill-formed text inside a value never throws.
  EXPECT_EQ(campo::comoTexto(json::array({std::string("a\xFF")})), "[\"a\xEF\xBF\xBD\"]");
  for (const json& naoObjeto : {json(), json(3), json("texto"), json::array({1})}) {
    SCOPED_TRACE(naoObjeto.dump());
    EXPECT_EQ(campo::membro(naoObjeto, "x"), nullptr);
    EXPECT_EQ(campo::texto(naoObjeto, "x", "p"), "p");
    EXPECT_EQ(campo::inteiro(naoObjeto, "x"), std::nullopt);
    EXPECT_TRUE(campo::textos(naoObjeto, "x").empty());
  }
}

TEST(JsonCampos, OrderedObjectsReadTheSame) {
  const auto ordenado = nlohmann::ordered_json::parse(R"({"id": 7, "nome": "x", "ok": true, "n": null})");
  EXPECT_EQ(campo::formaDeTexto(ordenado, "id"), "7");
  EXPECT_EQ(campo::texto(ordenado, "nome"), "x");
  EXPECT_TRUE(campo::booleano(ordenado, "ok", false));
  EXPECT_EQ(campo::membro(ordenado, "n"), nullptr);
}

// A text nested past the limit is discarded like ill-formed JSON; brackets
// inside strings are text, not nesting.
TEST(JsonCampos, UmTextoDeForaAninhadoDemaisEhDescartado) {
  const struct {
    std::string texto;
    bool lido;
  } casos[] = {
      {jsonAninhado(campo::kProfundidadeDeFora), true},
      {jsonAninhado(campo::kProfundidadeDeFora + 1), false},
      {"{\"a\": " + jsonAninhado(campo::kProfundidadeDeFora - 1) + "}", true},
      {"{\"a\": " + jsonAninhado(campo::kProfundidadeDeFora) + "}", false},
      {"[\"" + std::string(2000, '[') + "\"]", true},
      {"[\"\\\"" + std::string(2000, '{') + "\"]", true},
      {"[1,", false},
      {"", false},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(!campo::deFora<json>(c.texto).is_discarded(), c.lido) << c.texto.substr(0, 40);
    EXPECT_EQ(!campo::deFora<nlohmann::ordered_json>(c.texto).is_discarded(), c.lido) << c.texto.substr(0, 40);
  }
  EXPECT_EQ(campo::deFora<json>(R"({"a": [1, "]"]})"), json::parse(R"({"a": [1, "]"]})"));
  EXPECT_TRUE(campo::deFora<json>(jsonAninhado(200000)).is_discarded());
}

} // namespace
