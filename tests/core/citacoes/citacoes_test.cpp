#include <gtest/gtest.h>

#include "core/markdown/citacoes.hpp"

using namespace zerezi;

namespace {

std::vector<WebSource> duas() {
  return {WebSource("Um", "https://a.example/um"), WebSource("Dois", "https://b.example/dois")};
}

} // namespace

TEST(CitacoesInline, MarcadoresViramLinksSoForaDeCodigoENoIntervalo) {
  struct Caso {
    const char* texto;
    const char* esperado;
  };
  const Caso casos[] = {
      {"Veja [2].", "Veja [2](https://b.example/dois)."},
      {"[1][2]", "[1](https://a.example/um)[2](https://b.example/dois)"},
      {"Fora [3] e [0] e [100].", "Fora [3] e [0] e [100]."},
      {"Imagem ![1] e link [1](x)", "Imagem ![1] e link [1](x)"},
      {"Código `[1]` e ``a ` [2]`` e [1]", "Código `[1]` e ``a ` [2]`` e [1](https://a.example/um)"},
      {"Sem fecho `[1] e [2]", "Sem fecho `[1] e [2]"},
      {"```\n[1]\n~~~\n[2]\n```\n[1]", "```\n[1]\n~~~\n[2]\n```\n[1](https://a.example/um)"},
      {"  ~~~md\n[1]\n  ~~~\n[2]", "  ~~~md\n[1]\n  ~~~\n[2](https://b.example/dois)"},
      {"sem colchetes", "sem colchetes"},
  };
  for (const auto& c : casos) EXPECT_EQ(markdownComCitacoesInline(c.texto, duas()), c.esperado) << c.texto;
  EXPECT_EQ(markdownComCitacoesInline("Veja [1]", {}), "Veja [1]");
}

TEST(CitacoesInline, EnderecosDaFonteSaoEscapadosEInsegurosFicamTexto) {
  const std::vector<WebSource> fontes{WebSource("A", "https://a.example/x y(1)"),
                                      WebSource("B", "javascript:alert(1)"),
                                      WebSource("C", "https://banco.example@mal.example/")};
  EXPECT_EQ(markdownComCitacoesInline("[1] [2] [3]", fontes), "[1](https://a.example/x%20y%281%29) [2] [3]");
}

TEST(CitacoesInline, NumeroDaCitacaoExigeOEnderecoDaFonte) {
  const auto f = duas();
  EXPECT_EQ(numeroDaCitacao("2", "https://b.example/dois", f), 2);
  EXPECT_EQ(numeroDaCitacao("[1]", "https://a.example/um", f), 1);
  EXPECT_EQ(numeroDaCitacao("1", "https://b.example/dois", f), 0);
  EXPECT_EQ(numeroDaCitacao("3", "https://b.example/dois", f), 0);
  EXPECT_EQ(numeroDaCitacao("fonte", "https://a.example/um", f), 0);
}

TEST(BibliografiaTextual, ExtraiListaDeLinksSemRepetir) {
  const std::string texto =
      "A resposta.\n\n## Referências:\n- [Site A](https://www.a.example/p)\n• [Outro](https://b.example/)\n"
      "- [Site A de novo](https://www.a.example/p)\n";
  auto [fontes, resto] = separarBibliografiaTextual(texto);
  ASSERT_EQ(fontes.size(), 2u);
  EXPECT_EQ(resto, "A resposta.");
  EXPECT_EQ(fontes[0].title(), "Site A");
  EXPECT_EQ(fontes[0].link(), "https://www.a.example/p");
  EXPECT_EQ(fontes[0].siteName(), "a.example");
  EXPECT_EQ(fontes[1].siteName(), "b.example");
}

TEST(BibliografiaTextual, RecusaOQueNaoEhSoUmaListaDeLinks) {
  const char* casos[] = {
      "Texto.\n\nFontes:\n1. [A](https://a.example/)\n",              // numbered list
      "Texto.\n\n**Fontes**:\n- [A](https://a.example/)\n",            // bold heading
      "Texto.\nFontes:\n- [A](https://a.example/)\n",                  // no blank line before
      "Texto.\n\nFontes:\n- [A](https://a.example/) um comentário\n",  // prose after a link
      "Texto.\n\nFontes:\n- nenhuma\n",                                // no link
      "Texto.\n\nFontes:\n- [A](https://user@a.example/)\n",           // user information only
  };
  for (const char* c : casos) {
    auto [fontes, resto] = separarBibliografiaTextual(c);
    EXPECT_TRUE(fontes.empty()) << c;
    EXPECT_EQ(resto, c);
  }
  // A heading at the very start (nothing before it) still counts.
  EXPECT_EQ(separarBibliografiaTextual("Sources: [A](https://a.example/)").first.size(), 1u);
}

TEST(BibliografiaDuplicada, RemoveSoQuandoCadaLinhaTemMarca) {
  const auto f = duas();
  struct Caso {
    const char* texto;
    const char* esperado;
  };
  const Caso casos[] = {
      {"Corpo.\n\nFontes: [1] a.example\n- ② b.example/dois\n- https://c.example\n", "Corpo."},
      {"Corpo.\n\n### References:\n[1] Título\n", "Corpo."},
      {"Corpo.\n\nFontes:\n[1] a.example\numa linha de prosa\n",
       "Corpo.\n\nFontes:\n[1] a.example\numa linha de prosa\n"},
      {"Fontes:\n[1] a.example\n", "Fontes:\n[1] a.example\n"},
      {"Corpo.\nFontes:\n[1] a.example\n", "Corpo.\nFontes:\n[1] a.example\n"},
      {"Corpo.\n\nFontes:\n", "Corpo.\n\nFontes:\n"},
  };
  for (const auto& c : casos) EXPECT_EQ(textoSemBibliografiaDuplicada(c.texto, f), c.esperado) << c.texto;
  EXPECT_EQ(textoSemBibliografiaDuplicada("Corpo.\n\nFontes: [1]", {}), "Corpo.\n\nFontes: [1]");
}

TEST(RotulosDasFontes, OrdemDeEscolhaECorte) {
  EXPECT_EQ(rotuloDaFonteInline(WebSource("T", "https://www.x.example/a", "", " Site "), 1), "Site");
  EXPECT_EQ(rotuloDaFonteInline(WebSource("T", "https://www.x.example/a"), 1), "x.example");
  EXPECT_EQ(rotuloDaFonteInline(WebSource("T", "não é endereço"), 1), "não é endereço");
  EXPECT_EQ(rotuloDaFonteInline(WebSource(" Título ", ""), 1), "Título");
  EXPECT_EQ(rotuloDaFonteInline(WebSource("", ""), 4), "[4]");

  const std::string vinteQuatro = "ççççççççççççççççççççççç" "x"; // 24 code points
  EXPECT_EQ(rotuloCurtoDaFonte(vinteQuatro), vinteQuatro);
  EXPECT_EQ(rotuloCurtoDaFonte(vinteQuatro + "y"), "ççççççççççççççççççççççç…");
}

TEST(RotulosDasFontes, LarguraDosCartoes) {
  EXPECT_DOUBLE_EQ(larguraDoCartaoFonte(900, false), 276);
  EXPECT_DOUBLE_EQ(larguraDoCartaoFonte(700, false), 260);
  EXPECT_DOUBLE_EQ(larguraDoCartaoFonte(200, true), 174);
  EXPECT_DOUBLE_EQ(larguraDoCartaoFonte(730, false), 238);
  EXPECT_DOUBLE_EQ(larguraDoCartaoFonte(280, true), 201.6);
}
