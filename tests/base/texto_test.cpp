#include "base/texto.hpp"

#include <glib.h>
#include <gtest/gtest.h>

namespace {

// Named pieces, so the tables read as text.
#define EMOJI "\xF0\x9F\x98\x80" // U+1F600, two UTF-16 units
#define FFFD "\xEF\xBF\xBD"

struct Medida {
  const char* nome;
  std::string texto;
  std::size_t unidades;
  std::string leniente;
};

const Medida kMedidas[] = {
    {"empty", "", 0, ""},
    {"ascii", "abc", 3, "abc"},
    {"accents", "a\xC3\xA7\xC3\xA3o", 4, "a\xC3\xA7\xC3\xA3o"},
    {"euro sign", "\xE2\x82\xAC", 1, "\xE2\x82\xAC"},
    {"emoji", "a" EMOJI "b", 4, "a" EMOJI "b"},
    {"a real U+FFFD", FFFD, 1, FFFD},
    {"stray byte", "a\xFF" "b", 3, "a" FFFD "b"},
    {"lone continuation", "\x80", 1, FFFD},
    {"truncated 3-byte sequence", "\xE2\x82" "z", 2, FFFD "z"},
    {"truncated emoji", "\xF0\x9F\x98", 1, FFFD},
    {"overlong 2-byte", "\xC0\xAF", 2, FFFD FFFD},
    {"overlong 4-byte", "\xF0\x80\x80\x80", 4, FFFD FFFD FFFD FFFD},
    {"encoded surrogate", "\xED\xA0\x80", 3, FFFD FFFD FFFD},
    {"beyond U+10FFFF", "\xF4\x90\x80\x80", 4, FFFD FFFD FFFD FFFD},
};

TEST(Texto, ComprimentoUtf16ELeniente) {
  for (const auto& m : kMedidas) {
    EXPECT_EQ(base::comprimentoUtf16(m.texto), m.unidades) << m.nome;
    std::string l = base::utf8Leniente(m.texto);
    EXPECT_EQ(l, m.leniente) << m.nome;
    EXPECT_TRUE(g_utf8_validate(l.data(), gssize(l.size()), nullptr)) << m.nome;
    // Counting and repairing agree on what one ill-formed piece is.
    EXPECT_EQ(base::comprimentoUtf16(l), m.unidades) << m.nome;
  }
}

TEST(Texto, CortarUtf16) {
  struct Caso {
    std::string texto;
    std::size_t maximo;
    std::string esperado;
  };
  const Caso casos[] = {
      {"abcdef", 3, "abc"},
      {"abc", 3, "abc"},
      {"abc", 10, "abc"},
      {"abc", 0, ""},
      {"a\xC3\xA7\xC3\xA3o", 2, "a\xC3\xA7"},
      {"a\xC3\xA7\xC3\xA3o", 3, "a\xC3\xA7\xC3\xA3"},
      {"a" EMOJI "b", 1, "a"},
      {"a" EMOJI "b", 2, "a"}, // half the surrogate pair would fit: it is left out
      {"a" EMOJI "b", 3, "a" EMOJI},
      {EMOJI EMOJI, 3, EMOJI},
      {"x\xE2\x82\xACy", 2, "x\xE2\x82\xAC"},
      {"a\xE2\x82" "b", 1, "a"},
      {"a\xE2\x82" "bc", 2, "a\xE2\x82"}, // an ill-formed piece is kept or dropped whole
      {"\xFF\xFF\xFF" "abcd", 4, "\xFF\xFF\xFF" "a"},
  };
  for (const auto& c : casos) {
    std::string r = base::cortarUtf16(c.texto, c.maximo);
    EXPECT_EQ(r, c.esperado) << '"' << c.texto << "\" at " << c.maximo;
    EXPECT_LE(base::comprimentoUtf16(r), c.maximo);
  }
}

// What a withdrawal leaves: counted in UTF-16 units, never half a character.
TEST(Texto, SemOsUltimosUtf16TiraUnidadesNaoBytes) {
  struct Caso {
    std::string texto;
    std::size_t unidades;
    std::string esperado;
  };
  const Caso casos[] = {
      {"Não consegui.", 13, ""},
      {"Não consegui.", 12, "N"},
      {"ação", 2, "aç"},
      {"a" EMOJI, 1, "a"}, // half a surrogate pair takes the whole character
      {"a" EMOJI, 2, "a"},
      {"abc", 0, "abc"},
      {"abc", 99, ""},
  };
  for (const auto& c : casos)
    EXPECT_EQ(base::semOsUltimosUtf16(c.texto, c.unidades), c.esperado) << '"' << c.texto << "\" less " << c.unidades;
}

TEST(Texto, AparaComoOTrimDoJavaScript) {
  struct Caso {
    std::string texto;
    std::string esperado;
  };
  const Caso casos[] = {
      {"  a b  ", "a b"},
      {"\t\n\r\v\f x \n", "x"},
      {"", ""},
      {" \t ", ""},
      {"\xC2\xA0x\xC2\xA0", "x"},                    // no-break space
      {"\xE3\x80\x80x\xE2\x80\x83", "x"},            // ideographic space, em space
      {"\xEF\xBB\xBFx\xE2\x80\xA8\xE2\x80\xA9", "x"}, // BOM, line and paragraph separators
      {"\xC2\x85x", "\xC2\x85x"},                    // NEL is not white space there
      {"\xE2\x80\x8Bx", "\xE2\x80\x8Bx"},            // nor is the zero-width space
      {"\xC3\xA9 ", "\xC3\xA9"},
      {" x \xFF", "x \xFF"},
      {"\xE3\x80\x80", ""},
  };
  for (const auto& c : casos) EXPECT_EQ(base::aparar(c.texto), c.esperado) << '"' << c.texto << '"';
}

TEST(Texto, MinusculasSoNoAscii) {
  EXPECT_EQ(base::minusculasAscii("ABC xyz \xC3\x81\xC3\x87 Z@["), "abc xyz \xC3\x81\xC3\x87 z@[");
}

} // namespace
