// Short figures that sit side by side: token counts, sizes and durations.
#include <gtest/gtest.h>

#include "app/chat/compositor/janela_de_contexto.hpp"
#include "core/documentos/documentos.hpp"
#include "data/registros/message.hpp"
#include "textos/idioma.hpp"
#include "ui/mensagem/meta_da_mensagem.hpp"

using namespace zerezi;

namespace {

struct Numeros : ::testing::Test {
  void TearDown() override { Idioma::aplicar("pt"); }
};

TEST_F(Numeros, CompactTokenCountsInBinaryUnits) {
  struct {
    std::int64_t n;
    const char* pt;
    const char* en;
  } casos[] = {
      {0, "0", "0"},
      {1023, "1023", "1023"},
      {1024, "1k", "1k"},
      {1100, "1,1k", "1.1k"},
      {1536, "1,5k", "1.5k"},
      {1048524, "1023,9k", "1023.9k"},
      // Rounding to 1024.0k is the next unit.
      {1048525, "1,0M", "1.0M"},
      {1048575, "1,0M", "1.0M"},
      {1048576, "1M", "1M"},
      {1050000, "1,0M", "1.0M"},
      {1572864, "1,5M", "1.5M"},
      {2147483648LL, "2048M", "2048M"},
  };
  for (const auto& c : casos) {
    Idioma::aplicar("pt");
    EXPECT_EQ(tokensCompactos(c.n), c.pt) << c.n;
    Idioma::aplicar("en");
    EXPECT_EQ(tokensCompactos(c.n), c.en) << c.n;
  }
}

TEST_F(Numeros, SizesDurationsAndTokensShareTheLanguagesSeparator) {
  Message m("m1", "c1", "assistant", {ContentPart::text("oi")}, 0, 0);
  m.duracaoMs = 12340;
  struct {
    const char* idioma;
    const char* duracao;
    const char* tamanho;
    const char* tokens;
    const char* naMeta; // the duration as the meta line words it
  } casos[] = {
      {"pt", "12,3s", "1,5 MB", "1,5k", " · em 12,3s"},
      {"es", "12,3s", "1,5 MB", "1,5k", " · en 12,3s"},
      {"en", "12.3s", "1.5 MB", "1.5k", " · in 12.3s"},
      {"ja", "12.3s", "1.5 MB", "1.5k", " · 所要 12.3s"},
  };
  for (const auto& c : casos) {
    Idioma::aplicar(c.idioma);
    EXPECT_EQ(demoraDaResposta(m), c.duracao) << c.idioma;
    EXPECT_NE(textoMetaDaResposta(m).find(c.naMeta), std::string::npos) << textoMetaDaResposta(m);
    EXPECT_EQ(Documentos::tamanhoEscrito(1572864), c.tamanho) << c.idioma;
    EXPECT_EQ(tokensCompactos(1536), c.tokens) << c.idioma;
  }
}

TEST_F(Numeros, FileSizesAndTheirUnitBoundaries) {
  struct {
    std::int64_t bytes;
    const char* esperado;
  } casos[] = {
      {0, "0 B"},
      {1023, "1023 B"},
      {1024, "1 KB"},
      {1535, "1 KB"},
      {1536, "2 KB"},
      {1048063, "1023 KB"},
      // 1023.5 KB and up would read "1024 KB": a megabyte.
      {1048064, "1,0 MB"},
      {1048575, "1,0 MB"},
      {1048576, "1,0 MB"},
      {20971520, "20,0 MB"},
  };
  for (const auto& c : casos) EXPECT_EQ(Documentos::tamanhoEscrito(c.bytes), c.esperado) << c.bytes;
}

TEST_F(Numeros, ASecondCountThatRoundsToAMinuteIsWrittenInMinutes) {
  Message m("m1", "c1", "assistant", {ContentPart::text("oi")}, 0, 0);
  m.duracaoMs = 59940;
  EXPECT_EQ(demoraDaResposta(m), "59,9s");
  m.duracaoMs = 59960;
  EXPECT_EQ(demoraDaResposta(m), "1min 0s");
  m.duracaoMs = 999;
  EXPECT_EQ(demoraDaResposta(m), "1,00s");
}

} // namespace
