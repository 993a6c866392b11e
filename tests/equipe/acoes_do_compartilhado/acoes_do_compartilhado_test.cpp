#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/registros/content_part.hpp"
#include "data/registros/message.hpp"
#include "equipe/telas/acoes_do_compartilhado.hpp"
#include "textos/idioma.hpp"

namespace {

using nlohmann::json;
using zerezi::ContentPart;
using zerezi::Message;
using V = std::vector<std::string>;

Message mensagem(const std::string& papel, json autor) {
  Message m("m1", "c1", papel, {ContentPart::text("texto")}, 1, 1);
  m.status = "completed";
  if (!autor.is_null()) m.definirAutor(autor);
  return m;
}

// Each section's values, in order.
std::vector<V> valores(const Message& m, const std::set<std::string>& recursos, bool podeApagar = false) {
  std::vector<V> r;
  for (const auto& s : zerezi::secoesDoCompartilhado(m, "u-ana", recursos, podeApagar)) {
    V v;
    for (const auto& i : s.itens) v.push_back(i.valor);
    r.push_back(v);
  }
  return r;
}

const V kReacoes = {"reagir:👍", "reagir:\u2764\uFE0F", "reagir:😂", "reagir:😮", "reagir:✅", "reagir:🙏"};

TEST(AcoesDoCompartilhado, OQueOMenuOferece) {
  zerezi::Idioma::aplicar("pt");
  const std::set<std::string> tudo = {"fixar", "encaminhar"};
  struct Caso {
    const char* nome;
    Message m;
    std::set<std::string> recursos;
    bool podeApagar;
    std::vector<V> esperado;
  };
  const Caso casos[] = {
      {"ainda não aceita pelo serviço", mensagem("user", {{"id", "u-ana"}}), tudo, true,
       {{"copiar", "edit"}, {"apagar"}}},
      {"pergunta própria sincronizada", mensagem("user", {{"id", "u-ana"}, {"sid", "s1"}}), tudo, false,
       {{"responder", "copiar", "edit", "fixar", "encaminhar"}, kReacoes}},
      {"resposta da IA", mensagem("assistant", {{"id", "u-bia"}, {"sid", "s2"}}), tudo, false,
       {{"responder", "copiar", "regenerate", "fixar", "encaminhar"}, kReacoes}},
      {"sala sem fixar nem encaminhar", mensagem("assistant", {{"sid", "s2"}}), {}, false,
       {{"responder", "copiar", "regenerate"}, kReacoes}},
      {"mensagem de outra pessoa", mensagem("user", {{"id", "u-bia"}, {"nome", "Bia"}, {"sid", "s3"}}), {}, true,
       {{"responder", "copiar"}, kReacoes, {"denunciar", "bloquear", "apagar"}}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    EXPECT_EQ(valores(c.m, c.recursos, c.podeApagar), c.esperado);
  }
}

TEST(AcoesDoCompartilhado, RotulosDaFixacaoDoBloqueioEDasReacoes) {
  zerezi::Idioma::aplicar("pt");
  const auto secoes = zerezi::secoesDoCompartilhado(
      mensagem("user", {{"id", "u-bia"}, {"nome", "Bia"}, {"sid", "s3"}, {"fixada", true}}), "u-ana", {"fixar"}, false);
  ASSERT_EQ(secoes.size(), 3u);
  EXPECT_EQ(secoes[0].itens[2].rotulo, "Desafixar mensagem");
  EXPECT_EQ(secoes[1].itens[1].rotulo, "\u2764\uFE0F");
  EXPECT_EQ(secoes[1].itens[1].chave, "compartilhado-reagir-\u2764\uFE0F");
  EXPECT_EQ(secoes[2].itens[1].rotulo, "Bloquear Bia");
  EXPECT_TRUE(secoes[2].itens[1].perigo);
  EXPECT_FALSE(secoes[2].itens[0].perigo);
}

TEST(AcoesDoCompartilhado, MensagemCitadaPeloIdDaSala) {
  Message a = mensagem("user", {{"sid", "s1"}});
  Message b("m2", "c1", "assistant", {ContentPart::text("b")}, 2, 2);
  b.definirAutor({{"sid", "s2"}});
  const std::vector<Message> lista = {mensagem("user", json()), a, b};
  EXPECT_EQ(zerezi::mensagemCitadaDoCompartilhado("s2", lista)->id(), "m2");
  EXPECT_FALSE(zerezi::mensagemCitadaDoCompartilhado("", lista));
  EXPECT_FALSE(zerezi::mensagemCitadaDoCompartilhado("s9", lista));
}

TEST(AcoesDoCompartilhado, DestinosDoEncaminhar) {
  const json caixa = {{"conversas", json::array({{{"id", "atual"}, {"tipo", "canal"}},
                                                 {{"id", "a"}, {"tipo", "grupo"}},
                                                 {{"id", "ia"}, {"tipo", "ia"}},
                                                 "nao-e-mapa",
                                                 {{"id", "arq"}, {"tipo", "canal"}, {"arquivada_sala", true}},
                                                 {{"id", "b"}, {"tipo", "direta"}}})}};
  V ids;
  for (const auto& d : zerezi::destinosDoEncaminhar(caixa, "atual")) ids.push_back(d["id"]);
  EXPECT_EQ(ids, (V{"a", "b"}));
  EXPECT_TRUE(zerezi::destinosDoEncaminhar(json::object(), "atual").empty());
}

TEST(AcoesDoCompartilhado, TextosDasAcoesPorIdioma) {
  struct Caso {
    const char* idioma;
    const char* esperado;
  };
  for (const auto& c : {Caso{"pt", "Mensagem encaminhada."}, Caso{"en", "Message forwarded."},
                        Caso{"ja", "メッセージを転送しました。"}, Caso{"es", "Mensaje reenviado."}}) {
    zerezi::Idioma::aplicar(c.idioma);
    EXPECT_EQ(zerezi::textoAcaoCompartilhada("Mensagem encaminhada."), c.esperado) << c.idioma;
  }
  zerezi::Idioma::aplicar("pt");
}

} // namespace
