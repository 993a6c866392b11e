#include <gtest/gtest.h>

#include "core/markdown/texto_paginado.hpp"

using namespace zerezi;

TEST(TextoPaginado, CortesNoLimiteENuncaNoMeioDeUmPar) {
  EXPECT_EQ(paginasDoTexto(""), (std::vector<PaginaDoTexto>{{0, 0, 0, 0}}));
  EXPECT_EQ(paginasDoTexto(std::string(12000, 'a')).size(), 1u);
  const auto duas = paginasDoTexto(std::string(12001, 'a'));
  ASSERT_EQ(duas.size(), 2u);
  EXPECT_EQ(duas[1], (PaginaDoTexto{12000, 12001, 12000, 12001}));
  EXPECT_EQ(paginasDoTexto(std::string(30000, 'a')).size(), 3u);

  // Unit 12,000 is the second half of a pair: the pair starts page two.
  const std::string par = "\xF0\x9F\x98\x80"; // one code point, two UTF-16 units
  const auto p = paginasDoTexto(std::string(11999, 'a') + par + "b");
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[0], (PaginaDoTexto{0, 11999, 0, 11999}));
  EXPECT_EQ(p[1], (PaginaDoTexto{11999, 12002, 11999, 12004}));

  // Multi-byte characters count one unit each.
  const auto acentos = paginasDoTexto("çã", 1);
  ASSERT_EQ(acentos.size(), 2u);
  EXPECT_EQ(acentos[1], (PaginaDoTexto{1, 2, 2, 4}));
}
