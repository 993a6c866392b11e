// The text functions: safe names, front matter, tools, MCP names and the
// redaction of rule texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "agentes_encontrados/analise.hpp"

namespace zerezi {
namespace {

using Lista = std::vector<std::string>;

TEST(NomeSeguro, LetrasDigitosEAlgunsSinaisAte100) {
  struct Caso {
    std::string nome;
    bool seguro;
  } casos[] = {
      {"revisor", true},
      {"Revisor de código (v2) @ana_1.0-beta", true},
      {"ação 日本語 ٣", true},
      {std::string(100, 'a'), true},
      {std::string(101, 'a'), false},
      {std::string(100, 'a') + "ç", false},
      {"", false},
      {"a/b", false},
      {"a\\b", false},
      {"rm;x", false},
      {"a\tb", false},
      {"nome\n", false},
      {std::string("a\0b", 3), false},
      {"\xff\xfe", false},
  };
  for (const auto& c : casos) EXPECT_EQ(nomeSeguro(c.nome), c.seguro) << c.nome;
}

TEST(CampoDaFrente, SoDentroDoBlocoInicial) {
  const std::string def = "---\r\nname: \"Revisor\"\r\ndescription:   'faz revisão' \r\n---\r\nname: fora\n";
  EXPECT_EQ(_campo(def, "name"), "Revisor");
  EXPECT_EQ(_campo(def, "description"), "faz revisão");
  EXPECT_EQ(_campo(def, "tools"), "");
  EXPECT_EQ(_campo("name: x\n", "name"), "") << "without front matter";
  EXPECT_EQ(_campo("---\nname: x\n", "name"), "") << "front matter never closed";
  EXPECT_EQ(_campo("---\n  name: x\nnamespace: y\n---\n", "name"), "") << "indented or longer keys";
}

TEST(Ferramentas, TresFormasDaoOsMesmosNomes) {
  const std::string formas[] = {
      "---\ntools: Read, Grep, \"Bash\", Read\n---\n",
      "---\ntools: [Read, 'Grep', Bash]\n---\n",
      "---\nname: x\n---\ncorpo\ntools:  \n  - Read\n\t- Grep\n  - Bash\nfim\n",
  };
  for (const auto& f : formas) EXPECT_EQ(_ferramentas(f), (Lista{"Read", "Grep", "Bash"})) << f;
  EXPECT_EQ(_ferramentas("---\ntools: ok, a/b, rm;x\n---\n"), (Lista{"ok"}));
  std::string muitas = "---\ntools: ";
  for (int i = 0; i < 50; ++i) muitas += "t" + std::to_string(i) + ",";
  EXPECT_EQ(_ferramentas(muitas + "\n---\n").size(), 40u);
}

TEST(NomesMcp, JsonNosLugaresConhecidos) {
  EXPECT_EQ(nomesMcp(R"({"mcpServers":{"github":{"command":"x","env":{"TOKEN":"s"}},"a/b":{}}})", false),
            (Lista{"github"}));
  EXPECT_EQ(nomesMcp(R"({"servers":{"z":{}},"mcpServers":{"b":{},"a":{}},
                       "projects":{"/p":{"mcpServers":{"c":{},"b":{}}},"/q":3},
                       "mcp":{"servers":{"d":{}}}})",
                     false),
            (Lista{"b", "a", "z", "c", "d"}));
  for (const char* ruim : {"{", "[1,2]", "\"x\"", "", "{\"mcpServers\":[\"a\"]}"})
    EXPECT_TRUE(nomesMcp(ruim, false).empty()) << ruim;
}

TEST(NomesMcp, TomlSoCabecalhosDeTabela) {
  const std::string toml = "[mcp_servers.github]\ncommand = \"x\"\n"
                           "  [mcp_servers.\"meu servidor\"]  # comentário\n"
                           "[mcp_servers.'outro']\r\n"
                           "[mcp_servers.github]\n"
                           "# [mcp_servers.comentado]\n"
                           "[mcp_servers.a.b]\n"
                           "[mcp_servers.\"x/y\"]\n"
                           "x = \"[mcp_servers.dentro]\"\n";
  EXPECT_EQ(nomesMcp(toml, true), (Lista{"github", "meu servidor", "outro"}));
}

TEST(RedigirRegras, SegredosSaemEOResto) {
  const std::string o = "[SEGREDO OCULTADO]";
  struct Caso {
    const char* nome;
    std::string entrada;
    std::string saida;
  } casos[] = {
      {"pem", "antes\n-----BEGIN RSA PRIVATE KEY-----\nMIIE\nabc\n-----END RSA PRIVATE KEY-----\ndepois",
       "antes\n" + o + "\ndepois"},
      {"pem sem fim fica", "-----BEGIN PRIVATE KEY-----\nMIIE", "-----BEGIN PRIVATE KEY-----\nMIIE"},
      {"atribuição", "OPENAI_API_KEY = \"abc123\" # x\nlinha", "OPENAI_API_KEY = " + o + "\nlinha"},
      {"chave com hífen", "api-key: abc", "api-key: " + o},
      {"senha em yaml", "  db_senha: 'x y'", "  db_senha: " + o},
      {"aspas antes do sinal", "\"password\": \"p\"", "\"password\": " + o},
      {"palavra sem sinal fica", "use o token do cofre", "use o token do cofre"},
      {"endereço com credencial", "postgres://ana:s3nha@db.local:5432/app", "postgres://" + o + "@db.local:5432/app"},
      {"https com credencial e consulta", "veja https://ana:x@exemplo.com/a?b=1#c fim",
       "veja https://" + o + "@exemplo.com/a fim"},
      {"bearer", "curl -H 'X: bearer abc.def-123==' ok", "curl -H 'X: Bearer " + o + "' ok"},
      {"openai", "chave sk-proj-ABCDEFGHIJKLMNOP12 aqui", "chave " + o + " aqui"},
      {"github", "ghp_ABCDEFGHIJKLMNOP12 gho_abcdefghijklmnop ghr_0123456789abcdef", o + " " + o + " " + o},
      {"aws", "AKIAABCDEFGHIJKLMNOP e AKIAABCDEFGHIJKLMNOPQ", o + " e AKIAABCDEFGHIJKLMNOPQ"},
      {"google", "AIza" + std::string(35, 'x'), o},
      {"slack", "xoxb-123456789-abc", o},
      {"gitlab", "glpat-ABCDEFGHIJKLMNOPQRST", o},
      {"caixa conta nos tokens", "SK-ABCDEFGHIJKLMNOPQR", "SK-ABCDEFGHIJKLMNOPQR"},
      {"jwt", "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0NTY3ODkwIn0.SflKxwRJSMeKKF2QT4fwpM", o},
      {"url limpa", "docs em https://exemplo.com:8443/guia/x?token=1&a=2#topo.",
       "docs em https://exemplo.com:8443/guia/x"},
      {"marcador no caminho", "https://h.com/" + o + "/x?y", "https://h.com/" + o + "/x"},
      {"url que não se lê", "http://[zz/x", "[URL OCULTADA]"},
      {"texto comum", "# Regras\n- Responda em português.\n", "# Regras\n- Responda em português.\n"},
  };
  for (const auto& c : casos) EXPECT_EQ(redigirRegras(c.entrada), c.saida) << c.nome;
}

} // namespace
} // namespace zerezi
