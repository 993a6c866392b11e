// The link's messages: canonical text, frame decoding, requests, responses.
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "mensagens/ligacao/janelas_mensagens.hpp"

namespace zerezi {
namespace {

using J = JsonJanela;

CodigoJanelaMensagens codigoDe(const std::function<void()>& f) {
  try {
    f();
  } catch (const ErroProtocoloJanelaMensagens& e) {
    return e.codigo();
  }
  ADD_FAILURE() << "no refusal";
  return CodigoJanelaMensagens::clienteFechado;
}

std::string aninhado(int n, const std::string& dentro = "1") {
  std::string s;
  for (int i = 0; i < n; ++i) s += "{\"a\":";
  s += dentro;
  for (int i = 0; i < n; ++i) s += "}";
  return s;
}

TEST(CanonicoJanela, OrdersByUtf16AndWritesNoSpace) {
  EXPECT_EQ(jsonCanonicoJanelaMensagens(J::parse(R"({"b":1,"a":[true,null,"x"],"B":{"z":2.0,"y":-3}})")),
            R"({"B":{"y":-3,"z":2.0},"a":[true,null,"x"],"b":1})");
  // U+FFFD sorts after U+1F600 in UTF-16 (a surrogate 0xD83D comes first),
  // while their UTF-8 bytes sort the other way.
  J o = J::object();
  o["\uFFFD"] = 1;
  o["\U0001F600"] = 2;
  o["ab"] = 3;
  o["a"] = 4;
  EXPECT_EQ(jsonCanonicoJanelaMensagens(o), "{\"a\":4,\"ab\":3,\"\U0001F600\":2,\"\uFFFD\":1}");
}

TEST(CanonicoJanela, EscapesOnlyWhatJsonNeeds) {
  const std::string s = std::string("q\"b\\\b\t\n\f\r") + '\x01' + "\x1f\x7f" + "ã";
  EXPECT_EQ(jsonCanonicoJanelaMensagens(J(s)), "\"q\\\"b\\\\\\b\\t\\n\\f\\r\\u0001\\u001f\x7f" "ã\"");
  EXPECT_EQ(jsonCanonicoJanelaMensagens(J(0.1)), "0.1");
  EXPECT_EQ(jsonCanonicoJanelaMensagens(J(5.0)), "5.0");
  EXPECT_EQ(jsonCanonicoJanelaMensagens(J(-7)), "-7");
}

TEST(CanonicoJanela, RefusesWhatJsonCannotCarry) {
  const std::vector<J> ruins = {J(std::numeric_limits<double>::infinity()), J(std::nan("")),
                                J::binary({1, 2}), J(std::string("\xff")), J::parse(aninhado(21))};
  for (const auto& v : ruins)
    EXPECT_EQ(codigoDe([&] { jsonCanonicoJanelaMensagens(v); }), CodigoJanelaMensagens::protocolo) << v.type_name();
  EXPECT_NO_THROW(jsonCanonicoJanelaMensagens(J::parse(aninhado(20))));
  // Depth counts scalars too.
  EXPECT_EQ(codigoDe([] { jsonCanonicoJanelaMensagens(J(1), 21); }), CodigoJanelaMensagens::protocolo);
}

TEST(QuadroJanela, RefusesBadFrames) {
  struct Caso {
    std::string bytes;
    CodigoJanelaMensagens codigo;
  };
  const std::vector<Caso> casos = {
      {"", CodigoJanelaMensagens::tamanho},
      {"{\"a\":\"" + std::string(262'140, 'x') + "\"}", CodigoJanelaMensagens::tamanho},
      {R"({"a":1,"a":2})", CodigoJanelaMensagens::protocolo},
      {R"({"x":{"a":1,"\u0061":2}})", CodigoJanelaMensagens::protocolo},
      {"[1]", CodigoJanelaMensagens::protocolo},
      {"\"texto\"", CodigoJanelaMensagens::protocolo},
      {"{\"a\":\"\xc3\x28\"}", CodigoJanelaMensagens::protocolo},
      {R"({"a":"sem fim})", CodigoJanelaMensagens::protocolo},
      {R"({"a":1}})", CodigoJanelaMensagens::protocolo},
      {R"({"a":1,})", CodigoJanelaMensagens::protocolo},
      {aninhado(21), CodigoJanelaMensagens::protocolo},
  };
  for (const auto& c : casos)
    EXPECT_EQ(codigoDe([&] { decodificarQuadroJanelaMensagens(c.bytes); }), c.codigo) << c.bytes.substr(0, 40);
}

TEST(QuadroJanela, AcceptsWhatIsOnlyLookalike) {
  // Exactly at the limit; braces inside strings; the same name in two
  // objects; 20 levels.
  std::string cheio = "{\"a\":\"" + std::string(262'144 - 8, 'x') + "\"}";
  ASSERT_EQ(cheio.size(), 262'144u);
  EXPECT_NO_THROW(decodificarQuadroJanelaMensagens(cheio));
  EXPECT_EQ(decodificarQuadroJanelaMensagens(R"({"a":"{{[[\"}}","b":{"a":1},"c":[{"a":2},{"a":3}]})")["a"], "{{[[\"}}");
  EXPECT_NO_THROW(decodificarQuadroJanelaMensagens(aninhado(20)));
  EXPECT_EQ(codigoDe([] { decodificarQuadroJanelaMensagens("{}", 1); }), CodigoJanelaMensagens::tamanho);
}

TEST(PedidoJanela, ReadsOnlyTheExactForm) {
  const auto ok = PedidoJanelaMensagens::deJson(J::parse(R"({"versao":1,"seq":2147483648,"comando":"ler","argumentos":{"limite":5}})"));
  EXPECT_EQ(ok.seq(), 2147483648);
  EXPECT_EQ(ok.conteudoCanonico(), R"(["ler",{"limite":5}])");
  EXPECT_EQ(jsonCanonicoJanelaMensagens(ok.paraJson()), R"({"argumentos":{"limite":5},"comando":"ler","seq":2147483648,"versao":1})");
  struct Caso {
    const char* json;
    CodigoJanelaMensagens codigo;
  };
  const std::vector<Caso> casos = {
      {R"({"versao":2,"seq":1,"comando":"ler","argumentos":{}})", CodigoJanelaMensagens::protocolo},
      {R"({"versao":1.0,"seq":1,"comando":"ler","argumentos":{}})", CodigoJanelaMensagens::protocolo},
      {R"({"versao":1,"seq":1,"comando":"ler","argumentos":{},"x":1})", CodigoJanelaMensagens::protocolo},
      {R"({"versao":1,"seq":1,"comando":"apagarTudo","argumentos":{}})", CodigoJanelaMensagens::protocolo},
      {R"({"versao":1,"seq":1,"comando":"ler","argumentos":[]})", CodigoJanelaMensagens::protocolo},
      {R"({"versao":1,"seq":1.5,"comando":"ler","argumentos":{}})", CodigoJanelaMensagens::protocolo},
      {R"({"versao":1,"seq":0,"comando":"ler","argumentos":{}})", CodigoJanelaMensagens::sequencia},
      {R"({"versao":1,"seq":2147483649,"comando":"ler","argumentos":{}})", CodigoJanelaMensagens::sequencia},
      {R"({"versao":1,"seq":18446744073709551615,"comando":"ler","argumentos":{}})", CodigoJanelaMensagens::sequencia},
      {R"({"versao":1,"seq":1,"comando":"ler","argumentos":{"limite":5.0}})", CodigoJanelaMensagens::protocolo},
  };
  for (const auto& c : casos)
    EXPECT_EQ(codigoDe([&] { PedidoJanelaMensagens::deJson(J::parse(c.json)); }), c.codigo) << c.json;
}

TEST(RespostaJanela, ReadsOnlyTheExactForm) {
  const auto ok = RespostaJanelaMensagens::deJson(J::parse(R"({"versao":1,"seq":0,"estado":"ok"})"));
  EXPECT_TRUE(ok.dados().is_null());
  EXPECT_EQ(jsonCanonicoJanelaMensagens(ok.paraJson()), R"({"dados":null,"estado":"ok","seq":0,"versao":1})");
  const RespostaJanelaMensagens recusa(3, EstadoRespostaJanelaMensagens::rejeitada, CodigoJanelaMensagens::conflito, J(1));
  EXPECT_EQ(jsonCanonicoJanelaMensagens(recusa.paraJson()), R"({"codigo":"conflito","estado":"rejeitada","seq":3,"versao":1})");
  for (const char* ruim : {R"({"versao":1,"seq":1,"estado":"rejeitada","dados":null})",
                           R"({"versao":1,"seq":-1,"estado":"ok"})", R"({"versao":1,"seq":1,"estado":"talvez"})",
                           R"({"versao":1,"seq":1,"estado":"ok","codigo":null})",
                           R"({"versao":1,"seq":1,"estado":"ok","extra":1})", R"({"seq":1,"estado":"ok"})"})
    EXPECT_EQ(codigoDe([&] { RespostaJanelaMensagens::deJson(J::parse(ruim)); }), CodigoJanelaMensagens::protocolo)
        << ruim;
}

TEST(ErrosJanela, TextFormsAndWaitLimits) {
  EXPECT_STREQ(ErroProtocoloJanelaMensagens(CodigoJanelaMensagens::filaCheia).what(), "janela_mensagens_filaCheia");
  EXPECT_STREQ(ComandoJanelaMensagensRecusado(CodigoJanelaMensagens::conflito).what(),
               "janela_mensagens_recusado_conflito");
  EXPECT_STREQ(ComandoJanelaMensagensConsumido().what(), "janela_mensagens_aceite_confirmado");
  EXPECT_EQ(textoDe(ComandoJanelaMensagens::ler), "ComandoJanelaMensagens.ler");
  EXPECT_EQ(nomeDe(ComandoJanelaMensagens::atendimentoRegistrarConsentimento), "atendimentoRegistrarConsentimento");
  using std::chrono::seconds;
  EXPECT_EQ(limiteEsperaComandoJanelaMensagens(ComandoJanelaMensagens::ler), seconds(7));
  EXPECT_EQ(limiteEsperaComandoJanelaMensagens(ComandoJanelaMensagens::resumir), seconds(152));
  EXPECT_EQ(limiteEsperaComandoJanelaMensagens(ComandoJanelaMensagens::atualizarCaixa), seconds(27));
  EXPECT_EQ(limiteEsperaComandoJanelaMensagens(ComandoJanelaMensagens::enviarAnexo), seconds(92));
  EXPECT_EQ(limiteEsperaComandoJanelaMensagens(ComandoJanelaMensagens::verificarEnvio), seconds(22));
}

} // namespace
} // namespace zerezi
