// Template checks made before a template goes to review.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "mensagens/estado/modelos_de_mensagem.hpp"

using zerezi::ArgumentosDoModelo;

namespace modelos_msg_teste {

constexpr const char* kNome = "O nome do modelo usa só letras minúsculas, números e _ (ex.: lembrete_pedido).";
constexpr const char* kTexto = "Escreva o texto do modelo (até 1024 caracteres).";
constexpr const char* kSequencia = "As variáveis precisam ser {{1}}, {{2}}… em sequência.";
constexpr const char* kPontas = "A Meta não aceita o texto começando ou terminando com uma variável.";
constexpr const char* kExemplos = "Dê um exemplo para cada variável; a Meta usa na análise.";
constexpr const char* kMoldura = "Cabeçalho e rodapé: até 60 caracteres, sem variáveis.";

TEST(ModelosDeMensagem, FirstProblemOfATemplate) {
  struct Caso {
    ArgumentosDoModelo m;
    const char* problema; // nullptr: none
  };
  const std::string mil24(1024, 'a');
  const std::string emoji512 = [] {
    std::string s;
    for (int i = 0; i < 512; ++i) s += "😀"; // two UTF-16 units each
    return s;
  }();
  const Caso casos[] = {
      {{.nome = "lembrete_pedido", .texto = "Seu pedido chegou."}, nullptr},
      {{.nome = "Lembrete", .texto = "x"}, kNome},
      {{.nome = "_a", .texto = "x"}, kNome},
      {{.nome = "1a", .texto = "x"}, kNome},
      {{.nome = "", .texto = "x"}, kNome},
      {{.nome = "a" + std::string(511, 'b'), .texto = "x"}, nullptr},
      {{.nome = "a" + std::string(512, 'b'), .texto = "x"}, kNome},
      {{.nome = "a", .texto = "   \n "}, kTexto},
      {{.nome = "a", .texto = mil24}, nullptr},
      {{.nome = "a", .texto = mil24 + "a"}, kTexto},
      {{.nome = "a", .texto = "  " + mil24 + "  "}, nullptr},
      {{.nome = "a", .texto = emoji512}, nullptr},
      {{.nome = "a", .texto = emoji512 + "a"}, kTexto},
      {{.exemplos = {"a", "b"}, .nome = "a", .texto = "Oi {{1}} e {{3}}."}, kSequencia},
      {{.exemplos = {"a", "b"}, .nome = "a", .texto = "Oi {{ 2 }} e {{1}}."}, nullptr},
      {{.exemplos = {"a"}, .nome = "a", .texto = "Oi {{1}}, {{1}} de novo."}, nullptr},
      {{.exemplos = {"a"}, .nome = "a", .texto = "  {{1}} chegou."}, kPontas},
      {{.exemplos = {"a"}, .nome = "a", .texto = "Chegou {{1}}  "}, kPontas},
      {{.exemplos = {"a"}, .nome = "a", .texto = "Chegou {{1}}."}, nullptr},
      {{.exemplos = {"a"}, .nome = "a", .texto = "Oi {{1}} e {{2}}."}, kExemplos},
      {{.exemplos = {"a", " "}, .nome = "a", .texto = "Oi {{1}} e {{2}}."}, kExemplos},
      {{.exemplos = {}, .nome = "a", .texto = "Sem variáveis."}, nullptr},
      {{.cabecalho = std::string(60, 'h'), .nome = "a", .texto = "x"}, nullptr},
      {{.cabecalho = std::string(61, 'h'), .nome = "a", .texto = "x"}, kMoldura},
      {{.nome = "a", .rodape = "Até {{1}}", .texto = "x"}, kMoldura},
      {{.nome = "a", .rodape = std::string(61, 'r'), .texto = "x"}, kMoldura},
      // The earlier rule wins.
      {{.cabecalho = "{{1}}", .nome = "A", .texto = ""}, kNome},
  };
  for (const auto& c : casos) {
    const auto p = zerezi::problemaDoModelo(c.m);
    if (c.problema) {
      EXPECT_EQ(p.value_or("(nenhum)"), c.problema) << c.m.nome << " | " << c.m.texto.substr(0, 40);
    } else {
      EXPECT_FALSE(p) << c.m.nome << " | " << c.m.texto.substr(0, 40) << " -> " << p.value_or("");
    }
  }
}

TEST(ModelosDeMensagem, VariablesAndNames) {
  EXPECT_EQ(zerezi::variaveisDoModelo("{{3}} a {{ 1 }} b {{3}} {{x}} {2} {{02}}"), (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(zerezi::variaveisDoModelo("sem nada").empty());

  const std::pair<const char*, const char*> nomes[] = {
      {"  Lembrete de Pedido  ", "lembrete_de_pedido"},
      {"Ação - Promoção  Já!", "acao_promocao_ja"},
      {"a__b--c  d", "a_b_c_d"},
      {"Çañón", "canon"},
      {"_x_", "_x_"},
      {"2024 oferta", "2024_oferta"},
      {"日本", ""},
  };
  for (const auto& [digitado, nome] : nomes) EXPECT_EQ(zerezi::nomeDeModeloNormalizado(digitado), nome) << digitado;
}

TEST(ModelosDeMensagem, ReadsEveryKeyThroughItsText) {
  const zerezi::ModeloDeMensagem m(nlohmann::json::parse(
      R"({"nome": 123, "idioma": "pt_BR", "categoria": "marketing", "texto": "Oi {{1}}", "estado": "approved",
          "motivo": null})"));
  EXPECT_EQ(m.nome(), "123");
  EXPECT_EQ(m.idioma(), "pt_BR");
  EXPECT_EQ(m.categoria(), "MARKETING");
  EXPECT_EQ(m.estado(), "APPROVED");
  EXPECT_TRUE(m.aprovado());
  EXPECT_EQ(m.motivo(), "");
  EXPECT_EQ(m.cabecalho(), "");
  const zerezi::ModeloDeMensagem novo(nlohmann::json{{"nome", "x"}});
  EXPECT_EQ(novo.estado(), "PENDING");
  EXPECT_FALSE(novo.aprovado());
  EXPECT_EQ(zerezi::ModeloDeMensagem().nome(), "");
}

} // namespace modelos_msg_teste
