#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "motor/codec.hpp"

using motor::Bytes;
using motor::Lista;
using motor::Mapa;
using motor::Valor;
namespace codec = motor::codec;

TEST(Codec, EveryKindSurvivesTheRoundTrip) {
  const std::vector<Valor> casos = {
      Valor(),
      Valor(true),
      Valor(false),
      Valor(std::int64_t{0}),
      Valor(std::numeric_limits<std::int64_t>::min()),
      Valor(std::numeric_limits<std::int64_t>::max()),
      Valor(-0.5),
      Valor(std::numeric_limits<double>::infinity()),
      Valor(""),
      Valor("ação 日本 🎉"),
      Valor(Bytes{}),
      Valor(Bytes{0, 1, 254, 255}),
      Valor(Lista{}),
      Valor(Lista{Valor(), Valor(1), Valor("x"), Valor(Lista{Valor(2.5)})}),
      Valor(Mapa{}),
      Valor(Mapa{{"rects", Valor(Lista{Valor(Mapa{{"x", Valor(1)}, {"y", Valor(2.0)}})})}, {"", Valor(false)}}),
  };
  for (const auto& v : casos) {
    EXPECT_EQ(codec::decodificar(codec::codificar(v)), v);
  }
}

TEST(Codec, IntegersAndDoublesStayApart) {
  EXPECT_TRUE(codec::decodificar(codec::codificar(Valor(3))).eInteiro());
  EXPECT_TRUE(codec::decodificar(codec::codificar(Valor(3.0))).eReal());
  Valor nan = codec::decodificar(codec::codificar(Valor(std::nan(""))));
  EXPECT_TRUE(nan.eReal() && std::isnan(nan.real()));
}

TEST(Codec, LengthsAcrossEveryPrefixWidth) {
  for (std::size_t n : {0u, 253u, 254u, 255u, 65535u, 65536u, 26'214'401u}) {
    Valor v(Bytes(n, 7));
    Valor volta = codec::decodificar(codec::codificar(v));
    ASSERT_TRUE(volta.eBytes());
    EXPECT_EQ(volta.bytes().size(), n);
    Valor t(std::string(n % 70000, 'a'));
    EXPECT_EQ(codec::decodificar(codec::codificar(t)), t);
  }
}

TEST(Codec, MalformedInputIsRefused) {
  Bytes boa = codec::codificar(Valor(Mapa{{"a", Valor("texto")}}));
  std::vector<Bytes> ruins = {
      {},                                         // nothing at all
      {99},                                       // unknown kind
      {4, 1, 2},                                  // truncated integer
      {7, 10, 'a'},                               // string shorter than its length
      {12, 2, 0},                                 // list missing an item
      {13, 1, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0},      // map key that is not a string
      {0, 0},                                     // trailing byte
      Bytes(boa.begin(), boa.end() - 1),          // cut short
  };
  for (const auto& b : ruins) {
    EXPECT_THROW(codec::decodificar(b), motor::ErroDeCodec);
  }
}

TEST(Codec, DeepNestingIsRefusedWithoutCrashing) {
  Bytes bomba(100000, 12);  // a list holding a list holding a list...
  for (std::size_t i = 1; i < bomba.size(); i += 2) bomba[i] = 1;
  EXPECT_THROW(codec::decodificar(bomba), motor::ErroDeCodec);
}

TEST(Codec, CallsAndAnswers) {
  auto c = codec::decodificarChamada(codec::codificarChamada({"copiarImagem", Valor(Bytes{1, 2})}));
  EXPECT_EQ(c.metodo, "copiarImagem");
  EXPECT_EQ(c.argumento, Valor(Bytes{1, 2}));
  EXPECT_THROW(codec::decodificarChamada(codec::codificar(Valor(1))), motor::ErroDeCodec);

  auto ok = codec::decodificarResposta(codec::codificarResposta(motor::Resposta::sucesso(Valor("x"))));
  EXPECT_EQ(ok.tipo, motor::Resposta::Tipo::sucesso);
  EXPECT_EQ(ok.valor, Valor("x"));

  auto erro = codec::decodificarResposta(
      codec::codificarResposta(motor::Resposta::erro("url_invalida", "HTTP(S) required", Valor(7))));
  EXPECT_EQ(erro.tipo, motor::Resposta::Tipo::erro);
  EXPECT_EQ(erro.codigo, "url_invalida");
  EXPECT_EQ(erro.mensagem, "HTTP(S) required");
  EXPECT_EQ(erro.detalhes, Valor(7));

  EXPECT_TRUE(codec::codificarResposta(motor::Resposta::naoImplementada()).empty());
  EXPECT_EQ(codec::decodificarResposta({}).tipo, motor::Resposta::Tipo::naoImplementado);
  EXPECT_THROW(codec::decodificarResposta(Bytes{2}), motor::ErroDeCodec);
}
