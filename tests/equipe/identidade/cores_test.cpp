// The stable colours of people and teams, the drawn initial and the logo as
// the service takes it.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "ui/equipe/cores.hpp"
#include "ui/equipe/foto_da_pessoa.hpp"
#include "ui/equipe/logo_da_equipe.hpp"

namespace cores_da_equipe_teste {

using zerezi::CorRgb;

TEST(CoresDasPessoas, TheColourHashRunsOverUtf16CodeUnits) {
  // Hashing UTF-8 bytes or whole code points gives other indices for the
  // non-ASCII rows.
  const struct {
    const char* texto;
    std::size_t indice;
  } casos[] = {
      {"", 0},
      {"abc", 2},
      {"é", 1},
      {"日本語", 7},
      {"😀", 3},
      {"José Antônio", 2},
      {"Ana Beatriz Gonçalves da Silva", 5}, // long enough to wrap the hash
  };
  for (const auto& c : casos) {
    EXPECT_EQ(zerezi::indiceDaCor(c.texto), c.indice) << c.texto;
    EXPECT_EQ(zerezi::corDe(c.texto), zerezi::kCoresDasPessoas[c.indice]) << c.texto;
  }
  EXPECT_EQ(zerezi::corDe("abc").hex(), "#0D9488");
  // Broken UTF-8 still gives a colour of the palette.
  EXPECT_LT(zerezi::indiceDaCor(std::string("\xff\xfe\x80", 3)), 8u);
}

TEST(CoresDasEquipes, HexTextsReadOnlyAsSixHexDigits) {
  const CorRgb azul{0x25, 0x63, 0xEB};
  for (const char* texto : {"#2563EB", "2563EB", "  #2563eb  ", "##2563EB", "#25#63EB"})
    EXPECT_EQ(zerezi::corDoHex(texto), std::optional<CorRgb>(azul)) << texto;
  for (const char* texto : {"", "#", "#2563E", "#2563EBFF", "#GG0000", "#2563 EB", "+12345", "0x2563"})
    EXPECT_EQ(zerezi::corDoHex(texto), std::nullopt) << texto;
  EXPECT_EQ(zerezi::corDoHex("#ca8a04")->hex(), "#CA8A04");
  EXPECT_EQ(CorRgb{}.hex(), "#000000");
}

TEST(CoresDasEquipes, ATeamWithoutAReadableColourTakesItsSeedsPersonColour) {
  EXPECT_EQ(zerezi::corDaEquipe("abc", "#DB2777"), (CorRgb{0xDB, 0x27, 0x77}));
  for (const char* cor : {"", "#GG0000", "vermelho"})
    EXPECT_EQ(zerezi::corDaEquipe("abc", cor), zerezi::corDe("abc")) << cor;
  // Every colour the chooser offers reads back as itself.
  for (const char* hex : zerezi::kCoresDasEquipes) EXPECT_EQ(zerezi::corDoHex(hex)->hex(), hex);
}

TEST(InicialDaPessoa, TheFirstCharacterOfTheTrimmedNameInUpperCase) {
  const struct {
    const char* nome;
    const char* inicial;
  } casos[] = {
      {" ana", "A"},    {"ana maria", "A"}, {"\t\n beto ", "B"}, {"émile", "É"},        {"日本", "日"},
      {"😀 feliz", "😀"}, {"", "?"},          {"    ", "?"},       {"\u00a0\u2003", "?"},
  };
  for (const auto& c : casos) EXPECT_EQ(zerezi::inicialDaPessoa(c.nome), c.inicial) << c.nome;
}

TEST(PontoOnline, ItsDiameterIsThreeTenthsOfTheAvatarWithinEightAndFourteen) {
  const struct {
    double tamanho;
    int diametro;
  } casos[] = {{13, 8}, {20, 8}, {40, 12}, {46.7, 14}, {112, 14}};
  for (const auto& c : casos) EXPECT_EQ(zerezi::diametroDoPontoOnline(c.tamanho), c.diametro) << c.tamanho;
}

TEST(LogoParaEnviar, StandardBase64WithPaddingAndThePngType) {
  const nlohmann::json logo = zerezi::logoParaEnviar(std::string("\x89PNG\0\xff\x10", 7));
  EXPECT_EQ(logo, (nlohmann::json{{"base64", "iVBORwD/EA=="}, {"tipo", "image/png"}}));
  EXPECT_EQ(zerezi::logoParaEnviar("")["base64"], "");
}

} // namespace cores_da_equipe_teste
