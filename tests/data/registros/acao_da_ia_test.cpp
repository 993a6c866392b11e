#include "data/registros/acao_da_ia.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "data/registros/controles_de_terminal.hpp"
#include "data/registros/linha.hpp"

namespace zerezi {
namespace {

using Json = nlohmann::ordered_json;

AcaoDaIa acaoCom(std::vector<MidiaDaAcao> midias) {
  AcaoDaIa::Campos c;
  c.ferramenta = "capturar_tela";
  c.rotulo = "Capturei a tela";
  c.midias = std::move(midias);
  return AcaoDaIa(std::move(c));
}

TEST(MidiaDaAcao, ReadsOnlySourcesThatCanBeKept) {
  struct Caso {
    std::string fonte;
    bool aceita;
  } casos[] = {
      {"/home/eu/minha foto.png", true},
      {"C:\\Users\\eu\\a.png", true},
      {"d:/x.png", true},
      {"file:///tmp/a.png", true},
      {"HTTPS://exemplo.com/a.png", true},
      {"http://exemplo.com:8080/a.png", true},
      {"/v1/zu/library/files/abc", true},
      {"relativo\\com barra", true},
      {"", false},
      {"data:image/png;base64,AAAA", false},
      {"javascript:alert(1)", false},
      {"ftp://host/a", false},
      {"http://host:porta/a", false},
      {"http://[::1/a", false},
      {"1abc:x", false},
      {"/" + std::string(8191, 'a'), true},
      {"/" + std::string(8192, 'a'), false},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(MidiaDaAcao::fromJson(Json{{"fonte", c.fonte}}).has_value(), c.aceita) << c.fonte.substr(0, 40);
  }
  EXPECT_FALSE(MidiaDaAcao::fromJson(Json::array()));
  EXPECT_FALSE(MidiaDaAcao::fromJson(Json{{"mime", "image/png"}}));
}

TEST(MidiaDaAcao, LenientFields) {
  auto m = MidiaDaAcao::fromJson(Json{{"fonte", "/a.png"}, {"miniatura", "data:image/png;base64,AA"}});
  ASSERT_TRUE(m);
  EXPECT_EQ(m->mime(), "image/jpeg");
  EXPECT_EQ(m->nome(), "");
  EXPECT_EQ(m->miniatura(), "");
  EXPECT_FALSE(m->sensivel());

  auto efemera = MidiaDaAcao::fromJson(Json{{"fonte", "/a.png"}, {"efemera", true}, {"sensivel", false}});
  EXPECT_TRUE(efemera->efemera());
  EXPECT_TRUE(efemera->sensivel());
  EXPECT_FALSE(MidiaDaAcao::fromJson(Json{{"fonte", "/a"}, {"sensivel", "true"}})->sensivel());
}

TEST(MidiaDaAcao, OriginMustBeAWebAddressWithoutUser) {
  struct Caso {
    const char* origem;
    const char* lida;
  } casos[] = {
      {"https://Exemplo.COM/a b?q=1#x", "https://exemplo.com/a%20b?q=1#x"},
      {"HTTP://exemplo.com:80/x/../y", "http://exemplo.com/y"},
      {"https://exemplo.com:8443", "https://exemplo.com:8443"},
      {"https://eu:senha@exemplo.com/", ""},
      {"ftp://exemplo.com/", ""},
      {"/local/pagina", ""},
      {"https:///sem-host", ""},
      {"https://exemplo.com:abc/", ""},
  };
  for (const auto& c : casos) {
    auto m = MidiaDaAcao::fromJson(Json{{"fonte", "/a.png"}, {"origem", c.origem}});
    EXPECT_EQ(m->origem(), c.lida) << c.origem;
  }
}

TEST(MidiaDaAcao, WritesWithoutTheEphemeralMark) {
  MidiaDaAcao m("/a.png", "image/png", "a", {.miniatura = "/t.png", .origem = "https://x.com", .sensivel = true});
  EXPECT_EQ(m.toJson().dump(),
            R"({"fonte":"/a.png","miniatura":"/t.png","mime":"image/png","nome":"a","origem":"https://x.com","sensivel":true})");
  EXPECT_EQ(MidiaDaAcao::fromJson(m.toJson()), m);
  MidiaDaAcao dados("data:image/png;base64,AA", "image/png", "d");
  EXPECT_FALSE(dados.persistivel());
  EXPECT_EQ(dados.toJson().dump(), R"({"fonte":"","mime":"image/png","nome":"d","origem":"","sensivel":false})");
  EXPECT_TRUE(dados.imagem());
  EXPECT_FALSE(MidiaDaAcao("/v.mp4", "video/mp4", "v").imagem());
}

TEST(ProtecaoDeMidias, SensitiveFileSpreadsAcrossActions) {
  AcaoDaIa primeira = acaoCom({MidiaDaAcao("/F.png", "image/png", "tela", {.sensivel = true})});
  AcaoDaIa segunda = acaoCom({MidiaDaAcao("/G.png", "image/png", "outra", {.miniatura = "/F.png"})});
  AcaoDaIa terceira = acaoCom({MidiaDaAcao("/H.png", "image/png", "solta")});

  auto r = protegerAcoesDaIa({primeira, segunda, terceira});
  ASSERT_EQ(r.size(), 3u);
  EXPECT_TRUE(r[0].mesmoObjeto(primeira));
  EXPECT_FALSE(r[1].mesmoObjeto(segunda));
  EXPECT_TRUE(r[1].midias()[0].sensivel());
  EXPECT_FALSE(r[1].midias()[0].efemera());
  EXPECT_EQ(r[1].rotulo(), segunda.rotulo());
  EXPECT_TRUE(r[2].mesmoObjeto(terceira));
}

TEST(ProtecaoDeMidias, ChainsBackwardsBecomeEphemeralAndSensitive) {
  // C points at B, which points at A; listed so that one forward pass is not enough.
  std::vector<MidiaDaAcao> midias = {
      MidiaDaAcao("/H", "image/png", "c", {.miniatura = "/G"}),
      MidiaDaAcao("/G", "image/png", "b", {.miniatura = "/F"}),
      MidiaDaAcao("/F", "image/png", "a", {.efemera = true}),
      MidiaDaAcao("", "image/png", "vazia"),
      MidiaDaAcao("/K", "image/png", "alheia"),
  };
  auto r = protegerMidiasDaAcao(midias);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(r[i].efemera()) << i;
    EXPECT_TRUE(r[i].sensivel()) << i;
  }
  EXPECT_FALSE(r[2].mesmoObjeto(midias[2])); // ephemeral but not yet marked sensitive
  EXPECT_TRUE(r[3].mesmoObjeto(midias[3]));
  EXPECT_TRUE(r[4].mesmoObjeto(midias[4]));
}

TEST(ProtecaoDeMidias, EmptyFilesNeverLink) {
  std::vector<MidiaDaAcao> midias = {MidiaDaAcao("", "image/png", "a", {.sensivel = true}),
                                     MidiaDaAcao("", "image/png", "b")};
  auto r = protegerMidiasDaAcao(midias);
  EXPECT_TRUE(r[1].mesmoObjeto(midias[1]));
  EXPECT_FALSE(r[1].sensivel());
}

TEST(AcaoDaIa, JsonRoundTripFullAndMinimal) {
  AcaoDaIa::Campos c;
  c.id = "call_1";
  c.ferramenta = "editar_arquivo";
  c.rotulo = "Editei a.txt";
  c.detalhe = "a.txt";
  c.ok = false;
  c.diferenca = "+1 -2";
  c.diff = "@@ -1 +1 @@";
  c.saida = "feito";
  c.aposTexto = 17;
  c.midias = {MidiaDaAcao("/a.png", "image/png", "a",
                          {.miniatura = "/t.png", .origem = "https://x.com/", .sensivel = true})};
  for (const AcaoDaIa& a : {AcaoDaIa(c), AcaoDaIa(AcaoDaIa::Campos{})}) {
    EXPECT_EQ(AcaoDaIa::fromJson(Json::parse(a.jsonCodificado())), a) << a.jsonCodificado();
  }
  EXPECT_EQ(AcaoDaIa(AcaoDaIa::Campos{}).jsonCodificado(), R"({"ferramenta":"","rotulo":"","ok":true})");
}

TEST(AcaoDaIa, LenientReading) {
  auto a = AcaoDaIa::fromJson(Json{{"ferramenta", 3}, {"ok", "false"}, {"apos_texto", 9.8}});
  EXPECT_EQ(a.ferramenta(), "3");
  EXPECT_TRUE(a.ok());
  EXPECT_EQ(a.aposTexto(), 9);
  EXPECT_FALSE(AcaoDaIa::fromJson(Json{{"ok", false}}).ok());
  EXPECT_TRUE(AcaoDaIa::fromJson(Json{{"midias", "não é lista"}}).midias().empty());
  EXPECT_THROW(AcaoDaIa::fromJson(Json{{"apos_texto", "9"}}), ErroDeRegistro);
}

TEST(AcaoDaIa, MediaBoundedAndOnlyPersistableWritten) {
  Json lidas = Json::array();
  for (int i = 0; i < 30; ++i) lidas.push_back(Json{{"fonte", "/m" + std::to_string(i)}});
  lidas[1] = Json{{"fonte", "data:x"}}; // dropped on reading
  EXPECT_EQ(AcaoDaIa::fromJson(Json{{"midias", lidas}}).midias().size(), 23u);

  std::vector<MidiaDaAcao> midias;
  for (int i = 0; i < 30; ++i)
    midias.emplace_back("/m" + std::to_string(i), "image/png", "m", DetalhesDaMidia{.efemera = i % 6 == 0});
  Json escrita = acaoCom(midias).toJson();
  ASSERT_EQ(escrita["midias"].size(), 24u);
  for (const auto& m : escrita["midias"]) EXPECT_NE(m["fonte"], "/m0");
  EXPECT_EQ(escrita["midias"][23]["fonte"], "/m28");

  Json soEfemeras = acaoCom({MidiaDaAcao("/e", "image/png", "e", {.efemera = true})}).toJson();
  EXPECT_FALSE(soEfemeras.contains("midias"));
}

TEST(AcaoDaIa, ReadingProtectsMediaWithinTheAction) {
  auto a = AcaoDaIa::fromJson(Json{{"midias", {{{"fonte", "/F"}, {"sensivel", true}}, {{"fonte", "/F"}}}}});
  ASSERT_EQ(a.midias().size(), 2u);
  EXPECT_TRUE(a.midias()[1].sensivel());
}

TEST(AcaoDaIa, CutsLongOutput) {
  const std::string dois = std::string(2000, 'x');
  EXPECT_EQ(AcaoDaIa::cortar(dois), dois);
  EXPECT_EQ(AcaoDaIa::cortar(dois + "y"), dois + "\n[...]");
  // Counted in UTF-16 units and never split inside a character.
  std::string emojis;
  for (int i = 0; i < 1001; ++i) emojis += "\xF0\x9F\x98\x80";
  std::string cortado = AcaoDaIa::cortar(emojis);
  EXPECT_EQ(cortado, emojis.substr(0, 4 * 1000) + "\n[...]");
  // Control sequences go before counting.
  EXPECT_EQ(AcaoDaIa::cortar("\x1B[31m" + dois + "\x1B[0m"), dois);
}

TEST(ControlesDeTerminal, RemovesSequencesAndControls) {
  struct Caso {
    std::string entrada;
    std::string saida;
  } casos[] = {
      {"\x1B[1;31mvermelho\x1B[0m", "vermelho"},
      {"\xC2\x9B" "2Jlimpo", "limpo"},
      {"\x1B]0;título\x07texto", "texto"},
      {"\x1B]8;;http://x\x1B\\link", "link"},
      {"\x1B(Bascii", "ascii"},
      {"a\r\nb\rc", "a\nb\nc"},
      {"tab\tfica\x01\x7F", "tab\tfica"},
      {"esc sozinho \x1B fica", "esc sozinho \x1B fica"},
      {"ě acento", "ě acento"}, // its UTF-8 holds the byte 0x9B, which is no CSI
  };
  for (const auto& c : casos) EXPECT_EQ(limparControlesDeTerminal(c.entrada), c.saida) << c.entrada;
}

TEST(FontePrivada, OnlyTheServicePathsThemselves) {
  const std::string hex32 = "0123456789abcdef0123456789abcdef";
  struct Caso {
    std::string texto;
    bool privada;
  } casos[] = {
      {"/v1/zu/video/" + hex32 + "/arquivo", true},
      {"/v1/zu/video/" + hex32 + "/capa", true},
      {"/v1/zu/library/files/" + hex32, true},
      {"/v1/zu/video/0123456789ABCDEF0123456789abcdef/capa", false},
      {"https://host/v1/zu/library/files/" + hex32, false},
      {"/v1/zu/library/files/" + hex32 + "?x=1", false},
      {"/v1/zu/library/files/" + hex32 + "\n", false},
      {"/v1/zu/video/" + hex32 + "/outro", false},
  };
  for (const auto& c : casos) EXPECT_EQ(ehFontePrivadaDeMidia(c.texto), c.privada) << c.texto;
}

} // namespace
} // namespace zerezi
