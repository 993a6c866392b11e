// Lines of a byte stream cut anywhere: breaks, characters and bad bytes.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rede/transporte_http.hpp"

namespace zerezi {
namespace {

using Linhas = std::vector<std::string>;

Linhas dividir(const std::vector<std::string>& pedacos) {
  transporte::DivisorDeLinhas d;
  Linhas linhas;
  for (const auto& p : pedacos) d.alimentar(p, linhas);
  d.terminar(linhas);
  return linhas;
}

TEST(DivisorDeLinhas, SplitsAtEveryKindOfBreakAcrossChunks) {
  const std::string rosto = "\xF0\x9F\x98\x80"; // 😀
  struct Caso {
    const char* nome;
    std::vector<std::string> pedacos;
    Linhas esperado;
  };
  const std::vector<Caso> casos = {
      {"line feed", {"a\nb\n"}, {"a", "b"}},
      {"carriage return", {"a\rb\r"}, {"a", "b"}},
      {"the pair", {"a\r\nb\r\n"}, {"a", "b"}},
      {"mixed, with empty lines", {"a\n\nb\r\rc\r\n\r\nd"}, {"a", "", "b", "", "c", "", "d"}},
      {"CR ending one chunk, LF starting the next", {"a\r", "\nb\n"}, {"a", "b"}},
      {"CR at an end, then an empty chunk, then LF", {"a\r", "", "\nb"}, {"a", "b"}},
      {"CR at an end, then another line", {"a\r", "b\n"}, {"a", "b"}},
      {"CR at an end, then CR", {"a\r", "\rb"}, {"a", "", "b"}},
      {"LF then CR stays two breaks", {"a\n\rb"}, {"a", "", "b"}},
      {"a line across chunks", {"da", "ta: x", "yz\n"}, {"data: xyz"}},
      {"unterminated last line", {"a\nb"}, {"a", "b"}},
      {"nothing after the last break", {"a\n"}, {"a"}},
      {"empty stream", {}, {}},
      {"a character split in every place", {"x\xC3", "\xA7\xE6\x97", "\xA5", rosto.substr(0, 1), rosto.substr(1, 2),
                                            rosto.substr(3) + "\n"},
       {"xç日" + rosto}},
      {"a bad byte", {"a\xFFz\n"}, {"a\xEF\xBF\xBDz"}},
      {"a lone continuation byte", {"\x80\n"}, {"\xEF\xBF\xBD"}},
      {"a character cut off by the break", {"a\xE6\x97\nb"}, {"a\xEF\xBF\xBD", "b"}},
      {"a character cut off by the end", {"a\xF0\x9F"}, {"a\xEF\xBF\xBD"}},
      {"a NUL byte is kept", {std::string("a\0b\n", 4)}, {std::string("a\0b", 3)}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    EXPECT_EQ(dividir(c.pedacos), c.esperado);
  }
}

TEST(DivisorDeLinhas, EveryCutOfAStreamGivesTheSameLines) {
  const std::string corpo = "event: a\r\ndata: {\"t\":\"ação 日本 \xF0\x9F\x98\x80\"}\r\n\r\ndata: b\rdata: c\n\ndata: fim";
  const Linhas esperado = dividir({corpo});
  ASSERT_EQ(esperado.size(), 7u);
  for (std::size_t n = 1; n <= corpo.size(); ++n) {
    std::vector<std::string> pedacos;
    for (std::size_t i = 0; i < corpo.size(); i += n) pedacos.push_back(corpo.substr(i, n));
    ASSERT_EQ(dividir(pedacos), esperado) << "chunks of " << n;
  }
}

} // namespace
} // namespace zerezi
