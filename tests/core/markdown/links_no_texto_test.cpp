#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/markdown/links_no_texto.hpp"

using namespace zerezi;

namespace {

ParteDoTexto p(std::string t) { return {std::move(t), std::nullopt}; }
ParteDoTexto l(std::string t, std::string u) { return {std::move(t), std::move(u)}; }

TEST(PartesComLinks, SoEnderecosSegurosForaDeCodigoViramLinks) {
  struct {
    const char* nome;
    std::string texto;
    std::vector<ParteDoTexto> partes;
  } casos[] = {
      {"vazio", "", {}},
      {"endereço com ponto final", "veja https://a.com/x. fim",
       {p("veja "), l("https://a.com/x", "https://a.com/x"), p("."), p(" fim")}},
      {"link Markdown dá o rótulo", "[rótulo](https://a.com/p)", {l("rótulo", "https://a.com/p")}},
      {"parênteses equilibrados ficam", "https://a.com/wiki/Foo_(bar)).",
       {l("https://a.com/wiki/Foo_(bar)", "https://a.com/wiki/Foo_(bar)"), p(").")}},
      {"em cerca", "```\nhttps://a.com\n```", {p("```\nhttps://a.com\n```")}},
      {"cerca sem fim", "a\n```js\nhttps://a.com", {p("a"), p("\n```js\nhttps://a.com")}},
      {"linha recuada", "    https://a.com", {p("    https://a.com")}},
      {"trecho de código", "`https://a.com`", {p("`https://a.com`")}},
      {"cerca citada", "> ```\n> https://a.com\n> ```\n", {p("> ```\n> https://a.com\n> ```\n")}},
      {"cerca citada em profundidade 2", "> > ```\n> > https://a.com\n", {p("> > ```\n> > https://a.com\n")}},
      {"cerca citada acaba na citação mais rasa", "> ```\n> https://a.com\nhttps://b.com",
       {p("> ```\n> https://a.com\n"), l("https://b.com", "https://b.com")}},
      {"linha recuada citada", ">     https://a.com\nhttps://b.com",
       {p(">     https://a.com\n"), l("https://b.com", "https://b.com")}},
      {"'>' dentro de cerca solta não é citação", "```\n> ```\n> https://a.com\n```\nhttps://b.com",
       {p("```\n> ```\n> https://a.com\n```"), p("\n"), l("https://b.com", "https://b.com")}},
      {"link escapado", "\\[a](https://a.com)", {p("\\"), p("[a](https://a.com)")}},
      {"imagem", "![i](https://a.com/i.png)", {p("![i](https://a.com/i.png)")}},
      {"usuário antes do host", "https://eu@a.com/x", {p("https://eu@a.com/x")}},
      {"link Markdown com usuário", "[a](https://eu:pw@a.com)", {p("[a](https://eu:pw@a.com)")}},
      {"menção", "oi @maria_1 tudo", {p("oi "), p("@maria_1"), p(" tudo")}},
      {"esquema em maiúsculas não é link", "HTTPS://a.com", {p("HTTPS://a.com")}},
  };
  for (const auto& c : casos) EXPECT_EQ(partesComLinks(c.texto), c.partes) << c.nome;
}

TEST(NormalizarLinksMarkdown, ReescreveSoLinksForaDeCodigo) {
  struct {
    const char* nome;
    std::string texto;
    std::string comArquivos;
    std::string semArquivos;
  } casos[] = {
      {"caminho relativo com espaço e parênteses", "[a](<docs/um arquivo (1).md>)",
       "[a](docs/um%20arquivo%20%281%29.md)", "[a](<docs/um arquivo (1).md>)"},
      {"letra de unidade", "[a](<C:\\Users\\b c\\x.txt>)", "[a](file:///C:/Users/b%20c/x.txt)",
       "[a](<C:\\Users\\b c\\x.txt>)"},
      {"barra antes da unidade", "[a](</C:/x>)", "[a](file:///C:/x)", "[a](</C:/x>)"},
      {"duas barras invertidas", "[a](<\\\\servidor\\x>)", "[a](<\\\\servidor\\x>)", "[a](<\\\\servidor\\x>)"},
      {"duas barras", "[a](<//host/x>)", "[a](<//host/x>)", "[a](<//host/x>)"},
      {"file com host", "[a](<file://host/x>)", "[a](<file://host/x>)", "[a](<file://host/x>)"},
      {"file sem host", "[a](<file:///tmp/x y>)", "[a](file:///tmp/x%20y)", "[a](<file:///tmp/x y>)"},
      {"outro esquema", "[a](<mailto:x@y.com>)", "[a](<mailto:x@y.com>)", "[a](<mailto:x@y.com>)"},
      {"web entre sinais", "[a](<https://a.com/a b>)", "[a](https://a.com/a%20b)", "[a](https://a.com/a%20b)"},
      {"web com espaços em volta", "[a]( https://a.com/x )", "[a](https://a.com/x)", "[a](https://a.com/x)"},
      {"em cerca", "```\n[a](<x y.md>)\n```", "```\n[a](<x y.md>)\n```", "```\n[a](<x y.md>)\n```"},
      {"em cerca citada", "> ```\n> [a](<x y.md>)\n> ```", "> ```\n> [a](<x y.md>)\n> ```",
       "> ```\n> [a](<x y.md>)\n> ```"},
      {"escapado", "\\[a](<x y.md>)", "\\[a](<x y.md>)", "\\[a](<x y.md>)"},
      {"imagem", "![a](<x y.png>)", "![a](<x y.png>)", "![a](<x y.png>)"},
      {"caractere de controle", "[a](<x\x01y>)", "[a](<x\x01y>)", "[a](<x\x01y>)"},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(normalizarLinksMarkdown(c.texto, true), c.comArquivos) << c.nome;
    EXPECT_EQ(normalizarLinksMarkdown(c.texto), c.semArquivos) << c.nome;
  }
}

TEST(SepararSufixoDoLink, PontuacaoEFechosSemPar) {
  struct {
    const char* texto;
    const char* link;
    const char* sufixo;
  } casos[] = {
      {"https://a.com/x.", "https://a.com/x", "."},
      {"https://a.com/x!?", "https://a.com/x", "!?"},
      {"https://a.com/(x))", "https://a.com/(x)", ")"},
      {"https://a.com/x]).", "https://a.com/x", "])."},
      {"https://a.com/x.)", "https://a.com/x.", ")"},
      {"https://a.com/{a}", "https://a.com/{a}", ""},
      {"...", "", "..."},
  };
  for (const auto& c : casos) {
    auto [link, sufixo] = separarSufixoDoLink(c.texto);
    EXPECT_EQ(link, c.link) << c.texto;
    EXPECT_EQ(sufixo, c.sufixo) << c.texto;
  }
}

} // namespace
