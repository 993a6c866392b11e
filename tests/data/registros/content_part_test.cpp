#include "data/registros/content_part.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "data/registros/linha.hpp"

namespace zerezi {
namespace {

using Json = nlohmann::ordered_json;

ContentPart ler(const char* json) { return ContentPart::fromJson(Json::parse(json)); }

TEST(ContentPart, JsonRoundTripOfEveryKind) {
  ContentPart::Campos doc;
  doc.type = "doc";
  doc.path = "/tmp/a.pdf";
  doc.mime = "application/pdf";
  doc.nome = "a.pdf";
  doc.tamanho = 1234;
  doc.lido = true;
  doc.motivo = "ok";
  doc.remoteIndex = 2;
  doc.cloudId = "n1";
  doc.storage = "cloud";
  doc.sensitive = true;
  ContentPart::Campos remoto;
  remoto.type = "arquivo_remoto";
  remoto.text = "https://x/y";
  remoto.nome = "y.csv";
  remoto.motivo = "detalhe";
  remoto.storage = "remoto";
  ContentPart::Campos apagada;
  apagada.type = "media_deleted";
  apagada.remoteIndex = 3;

  const ContentPart partes[] = {
      ContentPart::text("olá"),
      ContentPart::text(""),
      ContentPart::image("image/png", "/tmp/a.png", "c9", "https://f", "a.png", 1, true, "cloud"),
      ContentPart::image("image/jpeg", "/tmp/b.jpg"),
      ContentPart(doc),
      ContentPart(remoto),
      ContentPart(apagada),
      ContentPart::metadado("{\"passos\":[]}", "plano"),
      ContentPart::metadado("ap-1", "plano_aprovado"),
      ContentPart::metadado("{}", "mencao"),
      ContentPart::metadado("", "uso_contexto", 900),
      ContentPart::metadado("{\"id\":\"m\"}", "autor"),
      ContentPart::videoGerado(Json{{"id", "v1"}, {"duracao", 4}}, "/tmp/v.mp4", true),
      ContentPart::responseFeedback("down", "  lento "),
  };
  for (const auto& p : partes) {
    ContentPart lida = ContentPart::fromJson(Json::parse(p.jsonCodificado()));
    EXPECT_EQ(lida, p) << p.jsonCodificado();
    EXPECT_EQ(lida.jsonCodificado(), p.jsonCodificado());
  }
}

TEST(ContentPart, WritesOnlyWhatIsSet) {
  EXPECT_EQ(ContentPart::text("a").jsonCodificado(), R"({"type":"text","text":"a","storage":"local"})");
  EXPECT_EQ(ContentPart::image("image/png", "/p", {}, {}, {}, {}, true).jsonCodificado(),
            R"({"type":"image","path":"/p","mime":"image/png","sensitive":true,"storage":"local"})");
  // Only documents carry `lido`, even when false.
  EXPECT_EQ(ler(R"({"type":"doc","path":"/d"})").jsonCodificado(),
            R"({"type":"doc","path":"/d","mime":"application/octet-stream","storage":"local","nome":"documento","tamanho":0,"lido":false})");
}

TEST(ContentPart, LenientReadingByKind) {
  struct Caso {
    const char* json;
    const char* esperado; // what it writes back
  } casos[] = {
      {R"({"type":"image","path":"/a"})", R"({"type":"image","path":"/a","mime":"image/jpeg","storage":"local"})"},
      {R"({"type":"image","path":"/a","cloud_id":77})",
       R"({"type":"image","path":"/a","mime":"image/jpeg","cloud_id":"77","storage":"cloud"})"},
      {R"({"type":"image","path":5,"sensitive":"true","remote_index":2.9})",
       R"({"type":"image","path":"5","mime":"image/jpeg","remote_index":2,"storage":"local"})"},
      {R"({"text":12})", R"({"type":"text","text":"12","storage":"local"})"},
      {R"({"type":"text"})", R"({"type":"text","text":"","storage":"local"})"},
      {R"({"type":"arquivo_remoto"})",
       R"({"type":"arquivo_remoto","text":"","storage":"remoto","nome":"arquivo","motivo":""})"},
      {R"({"type":"uso_contexto","tamanho":10.5,"text":"x"})",
       R"({"type":"uso_contexto","text":"","storage":"local","tamanho":10})"},
      {R"({"type":"plano","text":true})", R"({"type":"plano","text":"true","storage":"local"})"},
      {R"({"type":"autor","text":"não é json"})", R"({"type":"autor","text":"{}","storage":"local"})"},
      {R"({"type":"autor","text":"[1]"})", R"({"type":"autor","text":"{}","storage":"local"})"},
      {R"({"type":"response_feedback","text":"down"})",
       R"({"type":"response_feedback","text":"{\"rating\":\"down\"}","storage":"local"})"},
      {R"({"type":"response_feedback","text":"meh"})",
       R"({"type":"response_feedback","text":"{\"rating\":\"up\"}","storage":"local"})"},
      {R"({"type":"response_feedback","text":" {\"rating\":\"down\",\"reason\":\"  lento  \"}"})",
       R"({"type":"response_feedback","text":"{\"rating\":\"down\",\"reason\":\"lento\"}","storage":"local"})"},
      {R"({"type":"response_feedback","text":"{quebrado"})",
       R"({"type":"response_feedback","text":"{\"rating\":\"up\"}","storage":"local"})"},
  };
  for (const auto& c : casos) EXPECT_EQ(ler(c.json).jsonCodificado(), c.esperado) << c.json;
}

// A kind written by a newer version comes back as it was read, never as text.
TEST(ContentPart, UnknownKindIsKeptWhole) {
  const char* casos[] = {
      R"({"type":"video","text":"oi"})",
      R"({"type":"enquete","text":"qual?","opcoes":["a","b"],"votos":{"a":2,"b":0},"aberta":true,"storage":"cloud"})",
      R"({"extra":null,"type":"citacao","path":5,"remote_index":"não é número","sensitive":"sim"})",
      R"({"type":7,"text":"tipo que não é texto"})",
  };
  for (const char* json : casos) {
    const ContentPart p = ler(json);
    EXPECT_EQ(p.jsonCodificado(), json);
    EXPECT_EQ(p.toJson(), Json::parse(json)) << json;
    EXPECT_EQ(ContentPart::fromJson(p.toJson()).jsonCodificado(), json);
    // Nothing of it is taken for text to show or send.
    EXPECT_NE(p.type(), "text") << json;
    EXPECT_FALSE(p.text()) << json;
  }
}

TEST(ContentPart, GeneratedVideoInformation) {
  // The part's text wins over the id inside its information.
  auto p = ler(R"({"type":"video_gerado","text":"v2","motivo":"{\"id\":\"v1\",\"w\":640}"})");
  EXPECT_EQ(p.text(), "v2");
  EXPECT_EQ(p.infoDoVideo(), (Json{{"id", "v2"}, {"w", 640}}));
  EXPECT_EQ(p.mime(), "video/mp4");

  auto semTexto = ler(R"({"type":"video_gerado","motivo":"{\"id\":7}"})");
  EXPECT_EQ(semTexto.text(), "7");

  auto quebrado = ler(R"({"type":"video_gerado","text":"v3","motivo":"{nada"})");
  EXPECT_EQ(quebrado.infoDoVideo(), (Json{{"id", "v3"}}));

  EXPECT_EQ(ContentPart::text("x").infoDoVideo(), Json::object());
}

TEST(ContentPart, NonNumericCountsRaise) {
  EXPECT_THROW(ler(R"({"type":"image","path":"/a","remote_index":"2"})"), ErroDeRegistro);
  EXPECT_THROW(ler(R"({"type":"doc","path":"/a","tamanho":"grande"})"), ErroDeRegistro);
  EXPECT_THROW(ler(R"({"type":"uso_contexto","tamanho":[1]})"), ErroDeRegistro);
}

TEST(ContentPart, DerivedGetters) {
  EXPECT_TRUE(ContentPart::image("image/png", "/a", "id1", {}, {}, {}, false, "cloud").naNuvem());
  EXPECT_FALSE(ContentPart::image("image/png", "/a", "", {}, {}, {}, false, "cloud").naNuvem());
  EXPECT_FALSE(ContentPart::image("image/png", "/a", "id1").naNuvem());
  EXPECT_EQ(ler(R"({"type":"doc","path":"/d/a.pdf"})").caminhoDoTexto(), "/d/a.pdf.txt");
}

TEST(ContentPart, CopiesShareOneEncoding) {
  auto p = ContentPart::text("longo");
  auto copia = p;
  EXPECT_TRUE(copia.mesmoObjeto(p));
  EXPECT_EQ(&copia.jsonCodificado(), &p.jsonCodificado());
  EXPECT_FALSE(ContentPart::text("longo").mesmoObjeto(p));
}

TEST(ContentPart, IllFormedUtf8IsEncodedNotThrown) {
  auto p = ContentPart::text(std::string("a\xFF") + "b");
  EXPECT_EQ(p.jsonCodificado(), "{\"type\":\"text\",\"text\":\"a\xEF\xBF\xBD" "b\",\"storage\":\"local\"}");
}

} // namespace
} // namespace zerezi
