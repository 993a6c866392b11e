#include "data/registros/message.hpp"

#include <functional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zerezi {
namespace {

using Json = nlohmann::ordered_json;

Linha linhaMinima(Linha extra = {}) {
  extra["id"] = std::string("m1");
  extra["conversation_id"] = std::string("c1");
  return extra;
}

Message mensagemCompleta() {
  Message m("m1", "c1", "assistant",
            {ContentPart::text("olá"), ContentPart::image("image/png", "/a.png"),
             ContentPart::metadado("", "uso_contexto", 300)},
            100, 200);
  m.parentId = "m0";
  m.reasoning = "pensei";
  m.status = "failed";
  m.model = "modelo";
  m.error = "falhou";
  m.tokensIn = 10;
  m.tokensOut = 20;
  m.sources = {WebSource("t", "https://l", "s", "site")};
  AcaoDaIa::Campos a;
  a.ferramenta = "rodar_comando";
  a.rotulo = "Rodei";
  a.midias = {MidiaDaAcao("/F", "image/png", "f", {.sensivel = true})};
  m.acoes = {AcaoDaIa(a)};
  m.execucao = ExecucaoDaTarefa::fromJson(R"({"etapa":"concluida","trocas_de_motor":[]})");
  m.compacted = true;
  m.duracaoMs = 1500;
  m.syncState = "synced";
  return m;
}

TEST(Message, RowRoundTripFullAndMinimal) {
  for (const Message& m : {mensagemCompleta(), Message("m2", "c1", "user", {}, 0, 0)}) {
    Linha l = m.toRow();
    EXPECT_EQ(l.size(), Message::colunas().size());
    for (const auto& coluna : Message::colunas()) EXPECT_TRUE(l.contains(coluna)) << coluna;
    EXPECT_EQ(Message::fromRow(l), m);
    // And through the JSON form the child-window link carries.
    EXPECT_EQ(Message::fromRow(linhaDeJson(nlohmann::json::parse(linhaParaJson(l).dump()))), m);
  }
}

TEST(Message, EmptyListsAndNoExecutionAreNull) {
  Linha l = Message("m2", "c1", "user", {}, 0, 0).toRow();
  EXPECT_EQ(l.at("content_json"), ValorDeLinha(std::string("[]")));
  for (const char* coluna : {"sources_json", "acoes_json", "execucao_json", "parent_id", "error", "tokens_in"})
    EXPECT_EQ(l.at(coluna), ValorDeLinha(std::monostate{})) << coluna;
}

TEST(Message, ContentJoinsTheCachedPartTexts) {
  auto p = ContentPart::text("a");
  Message m("m", "c", "user", {p, p}, 0, 0);
  EXPECT_EQ(std::get<std::string>(m.toRow().at("content_json")), "[" + p.jsonCodificado() + "," + p.jsonCodificado() + "]");
}

// A list of a thousand messages read from the file grows as it is filled:
// each growth must move the records, not copy every one of them again.
TEST(Message, VetorQueCresceMoveAsMensagens) {
  Message m = mensagemCompleta();
  m.reasoning = std::string(100, 'r');
  m.geracaoEmCurso = ValorJson(Json{{"etapa", "imagem"}});
  m.execucao->checkpoint = ValorJson(Json{{"id", "k"}});
  std::vector<Message> v;
  v.push_back(m);
  const char* raciocinio = v[0].reasoning.data();
  const Json* geracao = &v[0].geracaoEmCurso->json();
  v.reserve(v.capacity() + 1);
  EXPECT_EQ(v[0].reasoning.data(), raciocinio);
  EXPECT_EQ(&v[0].geracaoEmCurso->json(), geracao);
  EXPECT_EQ(v[0], m);

  // What a move leaves behind reads as null and takes a new value.
  ValorJson a(Json{{"x", 1}});
  ValorJson b(std::move(a));
  EXPECT_EQ(b.json(), (Json{{"x", 1}}));
  EXPECT_TRUE(std::as_const(a).json().is_null());
  EXPECT_EQ(ValorJson(a), ValorJson(Json()));
  a.json()["y"] = 2;
  EXPECT_EQ(a.json(), (Json{{"y", 2}}));
  b = std::move(a);
  EXPECT_EQ(b.json(), (Json{{"y", 2}}));
}

TEST(Message, UnknownPartSurvivesASave) {
  const std::string conteudo =
      R"([{"type":"text","text":"olá","storage":"local"},)"
      R"({"type":"enquete","text":"qual?","opcoes":["a",{"b":1}],"aberta":false},)"
      R"({"type":"image","path":"/a.png","mime":"image/png","storage":"local"}])";
  const Message m = Message::fromRow(linhaMinima({{"content_json", conteudo}}));
  EXPECT_EQ(std::get<std::string>(m.toRow().at("content_json")), conteudo);
  EXPECT_EQ(m.text(), "olá");
  EXPECT_EQ(m.images().size(), 1u);
}

TEST(Message, MinimalRowTakesDefaults) {
  Message m = Message::fromRow(linhaMinima());
  EXPECT_EQ(m, Message("m1", "c1", "user", {}, 0, 0));
  EXPECT_EQ(m.status, "completed");
  EXPECT_EQ(m.syncState, "local");
  EXPECT_EQ(m.text(), "");
}

TEST(Message, UndecodableJsonColumnsFallBack) {
  struct Caso {
    const char* nome;
    Linha extra;
    std::function<bool(const Message&)> confere;
  } casos[] = {
      {"content not JSON is one text part", {{"content_json", std::string("texto antigo")}},
       [](const Message& m) { return m.parts.size() == 1 && m.parts[0].type() == "text" && m.text() == "texto antigo"; }},
      {"content holding a non-object", {{"content_json", std::string(R"([{"type":"text","text":"a"},3])")}},
       [](const Message& m) { return m.parts.size() == 1 && *m.parts[0].text() == R"([{"type":"text","text":"a"},3])"; }},
      {"content whose part fails", {{"content_json", std::string(R"([{"type":"doc","tamanho":"x"}])")}},
       [](const Message& m) { return m.parts.size() == 1 && m.parts[0].type() == "text"; }},
      {"content object, not list", {{"content_json", std::string("{}")}},
       [](const Message& m) { return m.parts.size() == 1 && *m.parts[0].text() == "{}"; }},
      {"sources of numbers", {{"sources_json", std::string("[1,2]")}}, [](const Message& m) { return m.sources.empty(); }},
      {"sources broken", {{"sources_json", std::string("[{")}}, [](const Message& m) { return m.sources.empty(); }},
      {"sources empty text", {{"sources_json", std::string("")}}, [](const Message& m) { return m.sources.empty(); }},
      {"actions as an object", {{"acoes_json", std::string(R"({"ferramenta":"x"})")}},
       [](const Message& m) { return m.acoes.empty(); }},
      {"an action with a bad position", {{"acoes_json", std::string(R"([{"ferramenta":"x"},{"apos_texto":"1"}])")}},
       [](const Message& m) { return m.acoes.empty(); }},
      {"execution broken", {{"execucao_json", std::string("{")}}, [](const Message& m) { return !m.execucao; }},
      {"duration as a real", {{"duracao_ms", 12.7}}, [](const Message& m) { return m.duracaoMs == 12; }},
      {"compacted 2", {{"compacted", std::int64_t{2}}}, [](const Message& m) { return !m.compacted; }},
  };
  for (auto& c : casos) EXPECT_TRUE(c.confere(Message::fromRow(linhaMinima(c.extra)))) << c.nome;
}

TEST(Message, StrictFailures) {
  std::pair<const char*, Linha> casos[] = {
      {"no id", {{"conversation_id", std::string("c")}}},
      {"no conversation", {{"id", std::string("m")}}},
      {"content not text", linhaMinima({{"content_json", std::int64_t{1}}})},
      {"real tokens", linhaMinima({{"tokens_in", 1.5}})},
      {"text tokens", linhaMinima({{"tokens_out", std::string("3")}})},
      {"number as role", linhaMinima({{"role", std::int64_t{1}}})},
      {"text duration", linhaMinima({{"duracao_ms", std::string("3")}})},
  };
  for (const auto& [nome, linha] : casos) EXPECT_THROW(Message::fromRow(linha), ErroDeRegistro) << nome;
}

TEST(Message, ReadingActionsProtectsMediaAcrossThem) {
  const std::string acoes = R"([{"ferramenta":"a","midias":[{"fonte":"/F","sensivel":true}]},)"
                            R"({"ferramenta":"b","midias":[{"fonte":"/G","miniatura":"/F"}]}])";
  Message m = Message::fromRow(linhaMinima({{"acoes_json", acoes}}));
  ASSERT_EQ(m.acoes.size(), 2u);
  EXPECT_TRUE(m.acoes[1].midias()[0].sensivel());
}

TEST(Message, TextImagesAndDocs) {
  ContentPart::Campos doc;
  doc.type = "doc";
  doc.path = "/d";
  ContentPart::Campos semTexto;
  semTexto.type = "text";
  Message m("m", "c", "user",
            {ContentPart::text("  primeiro "), ContentPart::image("image/png", "/i"), ContentPart(semTexto),
             ContentPart(doc), ContentPart::text(" segundo  ")},
            0, 0);
  EXPECT_EQ(m.text(), "primeiro \n\n segundo");
  ASSERT_EQ(m.images().size(), 1u);
  EXPECT_EQ(m.images()[0].path(), "/i");
  EXPECT_EQ(m.docs().size(), 1u);
}

TEST(Message, ContextTokens) {
  Message m("m", "c", "assistant", {ContentPart::metadado("", "uso_contexto", -1)}, 0, 0);
  m.tokensIn = 900;
  EXPECT_EQ(m.tokensContexto(), 900);
  m.acoes = {AcaoDaIa(AcaoDaIa::Campos{})};
  EXPECT_EQ(m.tokensContexto(), std::nullopt);

  m.registrarTokensContexto(1200);
  m.registrarTokensContexto(1300);
  EXPECT_EQ(m.tokensContexto(), 1300);
  EXPECT_EQ(m.parts.size(), 1u);
  m.registrarTokensContexto(std::nullopt);
  EXPECT_TRUE(m.parts.empty());
}

TEST(Message, Author) {
  Message m("m", "c", "user", {ContentPart::text("oi")}, 0, 0);
  EXPECT_FALSE(m.autor());
  m.definirAutor(Json{{"id", "u1"}, {"nome", "Ana"}});
  m.definirAutor(Json{{"id", 7}, {"nome", "Bia"}, {"sid", "s"}, {"fid", "f"}, {"foto", "https://f"}, {"aviso", true},
                      {"ordem", 3}});
  ASSERT_EQ(m.parts.size(), 2u);
  EXPECT_EQ(m.parts.back().type(), "autor");
  auto autor = m.autor();
  ASSERT_TRUE(autor);
  EXPECT_EQ(autor->id(), "7");
  EXPECT_EQ(autor->nome(), "Bia");
  EXPECT_EQ(autor->sid(), "s");
  EXPECT_EQ(autor->fid(), "f");
  EXPECT_EQ(autor->foto(), "https://f");
  EXPECT_TRUE(autor->aviso());
  EXPECT_EQ(autor->mapa()["ordem"], 3);

  Message vazio("m", "c", "user", {ContentPart::metadado("[]", "autor")}, 0, 0);
  EXPECT_FALSE(vazio.autor());
  auto semCampos = Message("m", "c", "user", {ContentPart::metadado("{\"aviso\":\"true\"}", "autor")}, 0, 0).autor();
  ASSERT_TRUE(semCampos);
  EXPECT_EQ(semCampos->nome(), "");
  EXPECT_FALSE(semCampos->aviso());
}

TEST(Message, AnswerRating) {
  auto feedback = [](const char* texto) { return ContentPart::metadado(texto, "response_feedback"); };
  struct Caso {
    std::vector<ContentPart> partes;
    const char* nota;
    const char* motivo;
  } casos[] = {
      {{feedback(R"({"rating":"meh","reason":"r1"})"), feedback("down")}, "down", "r1"},
      {{feedback("{quebrado")}, "", ""},
      {{feedback("up")}, "up", ""},
      {{ContentPart::responseFeedback("down", " devagar ")}, "down", "devagar"},
      {{ContentPart::text("sem avaliação")}, "", ""},
  };
  for (const auto& c : casos) {
    Message m("m", "c", "assistant", c.partes, 0, 0);
    EXPECT_EQ(m.avaliacaoResposta(), c.nota);
    EXPECT_EQ(m.motivoAvaliacaoResposta(), c.motivo);
  }
}

} // namespace
} // namespace zerezi

namespace zerezi {
namespace {

// The values of `l` in the order of Message::colunas(), as the database hands them.
Message pelasPosicoes(const Linha& l) {
  std::vector<zerezi::VistaDeValor> valores;
  for (const auto& coluna : Message::colunas()) {
    auto it = l.find(coluna);
    valores.push_back(zerezi::vistaDe(it == l.end() ? nullptr : &it->second));
  }
  return Message::fromValores(valores);
}

TEST(Message, LeituraPorPosicaoIgualAoMapaETambemNosErros) {
  struct Caso {
    const char* coluna;
    ValorDeLinha valor;
    bool falha;
  };
  const Caso casos[] = {
      {"status", std::monostate{}, false},
      {"duracao_ms", 12.9, false},
      {"compacted", std::int64_t{2}, false},
      {"content_json", std::string("[{\"type\":\"text\",\"text\":\"a\"}, 3]"), false},
      {"id", std::monostate{}, true},
      {"conversation_id", std::monostate{}, true},
      {"content_json", Bytes{'[', ']'}, true},
      {"tokens_in", std::string("10"), true},
      {"duracao_ms", std::string("1"), true},
      {"role", std::int64_t{1}, true},
  };
  for (const auto& caso : casos) {
    Linha l = mensagemCompleta().toRow();
    l[caso.coluna] = caso.valor;
    if (caso.falha) {
      EXPECT_THROW(Message::fromRow(l), ErroDeRegistro) << caso.coluna;
      EXPECT_THROW(pelasPosicoes(l), ErroDeRegistro) << caso.coluna;
    } else {
      EXPECT_EQ(pelasPosicoes(l), Message::fromRow(l)) << caso.coluna;
    }
  }
  // A missing column reads as NULL in both forms.
  Linha minima = linhaMinima();
  EXPECT_EQ(pelasPosicoes(minima), Message::fromRow(minima));
  EXPECT_THROW(Message::fromValores(std::vector<zerezi::VistaDeValor>(3)), ErroDeRegistro);
}

// The parts the full JSON parser makes of a content text, as it always read it.
std::vector<ContentPart> partesPeloParser(const std::string& texto) {
  auto j = Json::parse(texto, nullptr, false);
  if (!j.is_discarded() && j.is_array()) {
    std::vector<ContentPart> r;
    bool todos = true;
    for (const auto& e : j) {
      if (!e.is_object()) {
        todos = false;
        break;
      }
      r.push_back(ContentPart::fromJson(e));
    }
    if (todos) return r;
  }
  return {ContentPart::text(texto)};
}

TEST(Message, ConteudoDeTextosLidoComoOParserCompleto) {
  const std::string casos[] = {
      R"([])",
      R"( [ { "type" : "text" , "text" : "a" } ] )",
      R"([{"type":"text","text":"olá, ação"},{"text":"b","type":"text","storage":"local"}])",
      R"([{"type":"text","text":"esc \" \\ \/ \b \f \n \r \t \u00e9 \u20ac \u0041 \u0000 fim"}])",
      R"([{"type":"text","text":"par \ud83d\ude00"}])",
      R"([{"type":"text","text":"sozinho \ud83d"}])",
      R"([{"type":"text","text":"\u00zz"}])",
      R"([{"type":"text","text":"a","text":"b"}])",
      R"([{"type":"text"}])",
      R"([{"text":"sem tipo"}])",
      R"([{}])",
      R"([{"type":"text","text":"a","n":1}])",
      R"([{"type":"text","text":"a"},])",
      R"([{"type":"text","text":"a"}] x)",
      R"([{"type":"text","text":"a"})",
      R"([{"type":"image","mime":"image/png","path":"/a"}])",
      R"([{"type":"text","text":"a"},{"type":"uso_contexto","tamanho":3}])",
      "[{\"type\":\"text\",\"text\":\"controle \x01 cru\"}]",
      // Past the first eight bytes, where plain bytes are skipped eight at a time.
      R"([{"type":"text","text":"abcdefghijklmnop\"qrstuvwxyz0123456789\\ fim \u00e9"}])",
      "[{\"type\":\"text\",\"text\":\"abcdefghijklmnopq\x1f rstuvwxyz\"}]",
      "[{\"type\":\"text\",\"text\":\"abcdefghijklmnopqrstuvw\x7f\xc3\xa7\xc3\xa3o a\xc3\xa7\xc3\xa3o\"}]",
      R"([{"type":"text","text":"abcdefghijklmnop\)",
      R"([{"type":"text","text":"a","b":"1","c":"2","d":"3","e":"4","f":"5","g":"6","h":"7"}])",
      "[{\"type\":\"text\",\"text\":\"quebrado \xff\"}]",
      "[{\"type\":\"text\",\"text\":\"sobrelongo \xc0\x80\"}]",
      "[{\"type\":\"text\",\"text\":\"metade \xed\xa0\x80\"}]",
      R"(texto solto)",
      R"({"type":"text","text":"a"})",
      "",
  };
  for (const auto& conteudo : casos) {
    Message m = Message::fromRow(linhaMinima({{"content_json", conteudo}}));
    EXPECT_EQ(m.parts, partesPeloParser(conteudo)) << conteudo;
  }
}

} // namespace
} // namespace zerezi
