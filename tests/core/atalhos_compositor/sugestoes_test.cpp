#include <gtest/gtest.h>

#include "core/atalhos_compositor/atalhos_do_compositor.hpp"
#include "core/mencoes/busca_de_mencoes.hpp"
#include "core/inteligencia/mapa_do_projeto.hpp"

namespace zerezi {
namespace {

std::vector<ComandoSalvo> comandos(int n) {
  std::vector<ComandoSalvo> r;
  for (int i = 0; i < n; ++i) r.push_back({.nome = "c" + std::to_string(i), .texto = "t"});
  return r;
}

std::vector<std::string> titulos(const MenuDoCompositor& m) {
  std::vector<std::string> r;
  for (const auto& s : m.sugestoes) r.push_back(s.titulo);
  return r;
}

TEST(SugestoesDeComandos, FollowTheSlashAtTheStartOnly) {
  auto cs = comandos(10);
  cs.push_back({.nome = "deploy", .texto = "d", .descricao = "", .doProjeto = true});
  cs.push_back({.nome = "dica", .texto = "d", .descricao = "Uma dica"});

  auto menu = AtalhosDoCompositor::sugerir(cs, 1, {}, nullptr, "/");
  EXPECT_EQ(menu.sugestoes.size(), 8u);
  EXPECT_EQ(menu.fim, 1u);

  menu = AtalhosDoCompositor::sugerir(cs, 2, {}, nullptr, "/d");
  EXPECT_EQ(titulos(menu), (std::vector<std::string>{"/deploy", "/dica"}));
  EXPECT_EQ(menu.sugestoes[0].subtitulo, "do projeto");
  EXPECT_EQ(menu.sugestoes[1].subtitulo, "Uma dica");
  EXPECT_EQ(menu.sugestoes[0].insercao, "/deploy ");

  for (auto [texto, cursor] : std::vector<std::pair<std::string, long>>{
           {"/D", 2}, {" /d", 3}, {"a /d", 4}, {"/d x", 4}, {"/d", 3}, {"/d", -1}})
    EXPECT_FALSE(AtalhosDoCompositor::sugerir(cs, cursor, {}, nullptr, texto).temSugestao()) << texto;
  // The caret still inside the name: what follows it does not count.
  EXPECT_TRUE(AtalhosDoCompositor::sugerir(cs, 2, {}, nullptr, "/d resto").temSugestao());
}

TEST(SugestoesDeComandos, ChoosingARowReplacesTheRange) {
  const auto cs = comandos(1);
  const auto menu = AtalhosDoCompositor::sugerir(cs, 2, {}, nullptr, "/c fim");
  ASSERT_TRUE(menu.temSugestao());
  const auto r = AtalhosDoCompositor::aplicar("/c fim", menu, menu.sugestoes[0]);
  EXPECT_EQ(r.texto, "/c0  fim");
  EXPECT_EQ(r.cursor, 4u);
}

TEST(BuscaDeMencoes, Scores) {
  // Empty query: the text's length plus 1000.
  EXPECT_EQ(BuscaDeMencoes::pontuar("", "abc"), 1003);
  // Contained: index + length − query length.
  EXPECT_EQ(BuscaDeMencoes::pontuar("BC", "abcd"), 1 + 4 - 2);
  // Scattered: 100 + gaps + length.
  EXPECT_EQ(BuscaDeMencoes::pontuar("ad", "abcd"), 100 + 2 + 4);
  EXPECT_EQ(BuscaDeMencoes::pontuar("da", "abcd"), std::nullopt);
  // UTF-16 units: "é" is one, "😀" two.
  EXPECT_EQ(BuscaDeMencoes::pontuar("", "é😀"), 1003);
  // The position moves to the first unit of a found pair.
  EXPECT_EQ(BuscaDeMencoes::pontuar("😀x", "a😀bx"), 100 + 1 + 2 + 5);
  // For one text a contained match always beats a scattered one.
  EXPECT_LT(*BuscaDeMencoes::pontuar("main", "src/xx/main.cpp"), *BuscaDeMencoes::pontuar("mcp", "src/xx/main.cpp"));
}

TEST(BuscaDeMencoes, RanksByScoreThenKeyAndKeepsTheFirstOfAKey) {
  std::vector<MencaoPrompt> c{
      {.tipo = TipoMencao::url, .valor = "b", .rotulo = "zz"},
      {.tipo = TipoMencao::arquivo, .valor = "a", .rotulo = "zz"},
      {.tipo = TipoMencao::arquivo, .valor = "a", .rotulo = "outro rótulo"},
      {.tipo = TipoMencao::conversa, .valor = "1", .rotulo = "z"},
  };
  const auto r = BuscaDeMencoes::buscar("", c);
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].chave(), "conversa:1");
  EXPECT_EQ(r[1].chave(), "arquivo:a");
  EXPECT_EQ(r[2].chave(), "url:b");
  std::vector<MencaoPrompt> muitos;
  for (int i = 0; i < 20; ++i) muitos.push_back({.tipo = TipoMencao::url, .valor = std::to_string(i), .rotulo = "x"});
  EXPECT_EQ(BuscaDeMencoes::buscar("x", muitos).size(), 8u);
}

TEST(BuscaDeMencoes, PublishablePathsAndAddresses) {
  for (const char* bom : {"src/main.cpp", "docs/a.md", "x\\y.txt", "builder/a", "a/.envoy", "./src/app.c",
                          "docs/Build.md", "a/./b.txt", "chaves.txt", "db/schema.sql"})
    EXPECT_EQ(BuscaDeMencoes::caminhoPublicavel(bom), std::string(bom) != "a/.envoy") << bom;
  for (const char* ruim : {"/etc/passwd", "C:/x", "c:\\x", "a/../b", "..", ".git/config", "a/node_modules/b",
                           "build/x", ".env.local", "cfg/my_secret.txt", "AWS_Credentials", "k.PEM", "data.sqlite",
                           "x/id_rsa.pub", "key.properties", "App.db", "src/.env.local", "config/secrets.yaml",
                           "keys/id_rsa.pub", "data/app.sqlite", "/etc/hosts", "a//b", "src/", "", "Build/x.md",
                           "a\\..\\b", ".claude/x", "a/auth.json", "app/local.properties", "k.jks"})
    EXPECT_FALSE(BuscaDeMencoes::caminhoPublicavel(ruim)) << ruim;
  for (const char* bom : {"https://example.com", "http://a.b/c/d", "HTTPS://x.org/p"})
    EXPECT_TRUE(BuscaDeMencoes::urlPublicavel(bom)) << bom;
  for (const char* ruim : {"ftp://x.org", "https://", "https://u:p@x.org", "https://x.org/?q=1", "https://x.org/#f",
                           "x.org", "mailto:a@b.c"})
    EXPECT_FALSE(BuscaDeMencoes::urlPublicavel(ruim)) << ruim;
}

TEST(SugestoesDeMencoes, OfferProjectFilesFoldersSymbolsAndTypedAddresses) {
  MapaDoProjeto mapa{.raiz = "/p",
                     .arquivos = {{.caminho = "src/app/main.cpp", .simbolos = {"funcao iniciar · linha 3"}},
                                  {.caminho = ".env", .simbolos = {}},
                                  {.caminho = "src/util.cpp", .simbolos = {}}}};
  std::vector<MencaoPrompt> extras{{.tipo = TipoMencao::conversa, .valor = "c1", .rotulo = "Outra conversa"}};

  auto menu = AtalhosDoCompositor::sugerir({}, 11, extras, &mapa, "veja @inici");
  ASSERT_TRUE(menu.temSugestao());
  EXPECT_EQ(menu.sugestoes[0].tipo, TipoSugestao::simbolo);
  EXPECT_EQ(menu.sugestoes[0].titulo, "iniciar");
  EXPECT_EQ(menu.sugestoes[0].subtitulo, "src/app/main.cpp");
  EXPECT_EQ(menu.sugestoes[0].mencao->valor, "src/app/main.cpp#iniciar");
  EXPECT_EQ(menu.inicio, 5u);
  EXPECT_EQ(menu.fim, 11u);

  menu = AtalhosDoCompositor::sugerir({}, 1, extras, &mapa, "@");
  std::vector<std::string> chaves;
  for (const auto& s : menu.sugestoes) chaves.push_back(s.mencao->chave());
  EXPECT_EQ(chaves, (std::vector<std::string>{"pasta:src", "conversa:c1", "pasta:src/app", "simbolo:src/app/main.cpp#iniciar",
                                              "arquivo:src/util.cpp", "arquivo:src/app/main.cpp"}));
  EXPECT_EQ(menu.sugestoes[0].titulo, "src/");
  EXPECT_EQ(menu.sugestoes[0].tipo, TipoSugestao::mencao);

  menu = AtalhosDoCompositor::sugerir({}, 20, {}, nullptr, "@https://example.com");
  ASSERT_EQ(menu.sugestoes.size(), 1u);
  EXPECT_EQ(menu.sugestoes[0].mencao->tipo, TipoMencao::url);
  EXPECT_FALSE(AtalhosDoCompositor::sugerir({}, 22, {}, nullptr, "@https://example.com?q").temSugestao());
  EXPECT_FALSE(AtalhosDoCompositor::sugerir({}, 5, extras, &mapa, "a@bcd").temSugestao());

  // Choosing takes the "@" and the query out of the text.
  menu = AtalhosDoCompositor::sugerir({}, 11, extras, &mapa, "veja @inici agora");
  const auto r = AtalhosDoCompositor::aplicarMencao("veja @inici agora", menu);
  EXPECT_EQ(r.texto, "veja  agora");
  EXPECT_EQ(r.cursor, 5u);
}

} // namespace
} // namespace zerezi
