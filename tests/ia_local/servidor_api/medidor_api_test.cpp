// The meter reads usage out of relayed answers without ever failing on them.
#include "ia_local/servidor_local/medidor_api.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zerezi;

namespace medidor_api_teste {

struct Caso {
  const char* nome;
  std::vector<std::string> pedacos;
  bool sse;
  std::optional<std::int64_t> tokens;
  std::optional<double> velocidade;
};

TEST(MedidorApi, LeOUltimoUsoDeCadaFormaDeResposta) {
  const std::vector<Caso> casos = {
      {"crlf stream split mid-line",
       {"data: {\"usage\":{\"completion_tokens\":3}}\r\n\r\ndata: {\"usa", "ge\":{\"completion_tokens\":7},"
                                                                       "\"timings\":{\"predicted_per_second\":12.5}}\r\n",
        "data: [DONE]\r\n"},
       true, 7, 12.5},
      {"leading blanks before data and no space after the colon",
       {"   data:{\"usage\":{\"completion_tokens\":4}}\n"}, true, 4, std::nullopt},
      {"later bad values keep earlier good ones",
       {"data: {\"usage\":{\"completion_tokens\":5},\"timings\":{\"predicted_per_second\":9}}\n",
        "data: {\"usage\":{\"completion_tokens\":12.0},\"timings\":{\"predicted_per_second\":-1}}\n"},
       true, 5, 9.0},
      {"unfinished last stream line is not measured",
       {"data: {\"usage\":{\"completion_tokens\":2}}\n", "data: {\"usage\":{\"completion_tokens\":99}}"}, true, 2,
       std::nullopt},
      {"plain body measured whole at the end, split anywhere",
       {"{\"choices\":[],\"usa", "ge\":{\"completion_tokens\":11},\"timings\":{\"predicted_per_second\":3}}"}, false, 11,
       3.0},
      {"not JSON at all", {"<html>oops</html>"}, false, std::nullopt, std::nullopt},
  };
  for (const auto& c : casos) {
    MedidorApi m;
    for (const auto& p : c.pedacos) m.adicionar(p, c.sse);
    m.terminar();
    EXPECT_EQ(m.completionTokens(), c.tokens) << c.nome;
    EXPECT_EQ(m.predictedPerSecond(), c.velocidade) << c.nome;
  }
}

TEST(MedidorApi, EstouroEsqueceRespostaInteiraMasGuardaOQueOFluxoJaDeu) {
  const std::string enorme(MedidorApi::kMaxTexto + 1, ' ');
  MedidorApi inteira;
  inteira.adicionar("{\"usage\":{\"completion_tokens\":1}}", false);
  inteira.adicionar(enorme, false);
  inteira.terminar();
  EXPECT_FALSE(inteira.completionTokens());

  MedidorApi fluxo;
  fluxo.adicionar("data: {\"usage\":{\"completion_tokens\":6}}\n", true);
  fluxo.adicionar(enorme, true); // one line longer than the buffer
  fluxo.adicionar("\ndata: {\"usage\":{\"completion_tokens\":8}}\n", true);
  fluxo.terminar();
  EXPECT_EQ(fluxo.completionTokens(), 6);

  // A long stream consumed line by line never overflows.
  MedidorApi longo;
  for (int i = 0; i < 20000; ++i) longo.adicionar("data: {\"choices\":[{\"delta\":{\"content\":\"palavra \"}}]}\n\n", true);
  longo.adicionar("data: {\"usage\":{\"completion_tokens\":20000}}\n", true);
  longo.terminar();
  EXPECT_EQ(longo.completionTokens(), 20000);
}

TEST(MedidorApi, UTF8CortadoOuInvalidoNaoDerrubaAMedida) {
  // A multibyte character split across chunks, a bad byte inside a string,
  // and an answer that ends in the middle of a sequence.
  MedidorApi m;
  m.adicionar("{\"text\":\"ol\xC3", false);
  m.adicionar("\xA1 \xFF\",\"usage\":{\"completion_tokens\":2}}", false);
  m.terminar();
  EXPECT_EQ(m.completionTokens(), 2);

  MedidorApi cortado;
  cortado.adicionar("data: {\"usage\":{\"completion_tokens\":3}}\n{\"x\":\"\xE2\x82", true);
  cortado.terminar();
  EXPECT_EQ(cortado.completionTokens(), 3);

  MedidorApi fim;
  fim.adicionar("{\"usage\":{\"completion_tokens\":4}}\xF0\x9F", false);
  fim.terminar(); // the trailing U+FFFD makes it non-JSON, and nothing throws
  EXPECT_FALSE(fim.completionTokens());
}

} // namespace medidor_api_teste
