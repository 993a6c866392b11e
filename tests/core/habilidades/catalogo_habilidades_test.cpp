// The catalogue as every page reads it: what the normaliser changes, the
// answer's list, and which entries a configured MCP server owns.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/habilidades/catalogo_habilidades.hpp"
#include "core/mcp/mcp.hpp"

namespace teste_catalogo_habilidades {

using nlohmann::json;
using nlohmann::ordered_json;
using zerezi::ValorJson;

std::vector<ValorJson> entradas(const std::vector<ordered_json>& js) { return {js.begin(), js.end()}; }

TEST(NormalizadorDoCatalogo, DropsTheOperationsAgentMarksTheMakersConnectorsAndTheDatabase) {
  const std::vector<ordered_json> dadas{
      {{"id", "internet"}, {"nome", "Pesquisa"}, {"ligada", true}},
      {{"id", "zu"}, {"nome", "Agente de operações"}},
      {{"id", "mcp_tamsel"}, {"categoria", "habilidade"}, {"tipo", "conectar"}, {"mcp_servidor", "outro"}},
      {{"id", "database_read"}, {"grupo", "Outro grupo"}, {"categoria", "habilidade"}},
      {{"id", "ZU"}},
      {{"id", "Mcp_tamsel"}, {"categoria", "habilidade"}},
      {{"id", "financas_orvi"}},
      {{"nome", "sem id"}},
  };
  const auto entrada = entradas(dadas);
  const auto copiaDaEntrada = entrada;

  const std::vector<ordered_json> esperadas{
      dadas[0],
      {{"id", "mcp_tamsel"}, {"categoria", "mcp"}, {"tipo", "nativa"}, {"mcp_servidor", "tamsel"}},
      {{"id", "database_read"}, {"grupo", "Bancos de dados"}, {"categoria", "conexao"}, {"tipo", "conectar"},
       {"provedor", "database"}},
      dadas[4],
      dadas[5],
      {{"id", "financas_orvi"}, {"tipo", "nativa"}, {"categoria", "mcp"}, {"mcp_servidor", "orvi_fin"}},
      dadas[7],
  };
  const auto r = zerezi::normalizarCatalogoHabilidades(entrada);
  ASSERT_EQ(r.size(), esperadas.size());
  for (std::size_t i = 0; i < r.size(); ++i)
    EXPECT_EQ(json::parse(r[i].json().dump()), json::parse(esperadas[i].dump())) << "entry " << i;
  EXPECT_EQ(entrada, copiaDaEntrada) << "the given entries are not changed";

  // New objects: changing the result leaves the input alone.
  auto r2 = zerezi::normalizarCatalogoHabilidades(entrada);
  r2[0].json()["ligada"] = false;
  EXPECT_EQ(entrada[0].json()["ligada"], true);
}

TEST(RespostaDoCatalogo, GivesTheListOrFailsInPortuguese) {
  EXPECT_TRUE(zerezi::entradasDaResposta(json::object()).empty());
  EXPECT_TRUE(zerezi::entradasDaResposta(json{{"data", nullptr}}).empty());

  const auto lidas = zerezi::entradasDaResposta(json{{"data", {{{"id", "b"}}, {{"id", "a"}, {"ligada", true}}}}});
  ASSERT_EQ(lidas.size(), 2u);
  EXPECT_EQ(zerezi::textoDaHabilidade(lidas[0], "id"), "b");
  EXPECT_TRUE(zerezi::flagDaHabilidade(lidas[1], "ligada"));

  for (const json& ruim : {json{{"data", "lista"}}, json{{"data", {{{"id", "a"}}, 7}}}, json::array()}) {
    try {
      zerezi::entradasDaResposta(ruim);
      ADD_FAILURE() << ruim.dump() << " was read";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "O catálogo veio em um formato inesperado.") << ruim.dump();
    }
  }
}

TEST(LeiturasDaEntrada, AreLoose) {
  const ValorJson e(ordered_json{{"nome", 12}, {"ligada", "true"}, {"conectado", true}, {"conta", nullptr}});
  EXPECT_EQ(zerezi::textoDaHabilidade(e, "nome"), "12");
  EXPECT_EQ(zerezi::textoDaHabilidade(e, "conta"), "");
  EXPECT_FALSE(zerezi::flagDaHabilidade(e, "ligada"));
  EXPECT_TRUE(zerezi::flagDaHabilidade(e, "conectado"));
  EXPECT_EQ(zerezi::categoriaDaHabilidade(e), "habilidade");
}

TEST(IdentidadeMcp, IsLowerCaseWithOneUnderscorePerRun) {
  const std::pair<std::string, std::string> casos[] = {
      {"Meu Servidor (beta)", "meu_servidor_beta"},
      {"__Docs--2__", "docs_2"},
      {"tamsel", "tamsel"},
      {"  ", ""},
      {"Ação 1", "a_o_1"},
  };
  for (const auto& [texto, esperada] : casos) EXPECT_EQ(zerezi::identidadeMcp(texto), esperada) << texto;
}

TEST(ServidorDaHabilidade, IsTheTrimmedNameElseTheMakersTable) {
  const std::pair<ordered_json, std::optional<std::string>> casos[] = {
      {{{"mcp_servidor", "  tamsel \t"}}, "tamsel"},
      {{{"id", "mcp_lumar"}}, "lumar"},
      {{{"id", "financas_orvi"}}, "orvi_fin"},
      {{{"id", "mcp_tamsel"}, {"mcp_servidor", "   "}}, "tamsel"},
      {{{"id", "mcp_tamsel"}, {"mcp_servidor", "pralico"}}, "pralico"},
      {{{"id", "zerezi_docs"}}, std::nullopt},
      {{{"id", "mcp_desconhecido"}}, std::nullopt},
      {ordered_json::object(), std::nullopt},
  };
  for (const auto& [entrada, esperado] : casos)
    EXPECT_EQ(zerezi::servidorMcpDaHabilidade(ValorJson(entrada)), esperado) << entrada.dump();
}

zerezi::ServidorMcp servidor(std::string nome, std::string slug = "", std::string url = "") {
  zerezi::ServidorMcp s;
  s.nome = std::move(nome);
  s.slugFixo = std::move(slug);
  s.url = std::move(url);
  return s;
}

TEST(DonoDaHabilidade, IsTheServerWhoseSlugNameOrLastPathSegmentMatches) {
  const ordered_json tamsel{{"id", "mcp_tamsel"}};
  const ordered_json financas{{"id", "financas_orvi"}};
  struct Caso {
    const char* oque;
    ordered_json entrada;
    zerezi::ServidorMcp servidor;
    bool dono;
  };
  const Caso casos[] = {
      {"stored slug", tamsel, servidor("Outro", "tamsel"), true},
      {"name without slug", tamsel, servidor("Tamsel"), true},
      {"name with blanks in the entry", {{"mcp_servidor", " Meu Servidor (beta) "}}, servidor("Meu servidor beta"), true},
      {"last path segment", tamsel, servidor("Outro", "outro", "https://mcp.example/v1/tamsel"), true},
      {"segment before a query", tamsel, servidor("Outro", "outro", "https://mcp.example/tamsel?x=1#y"), true},
      {"encoded segment", {{"mcp_servidor", "meu servidor"}}, servidor("x", "x", "https://a.example/meu%20servidor"), true},
      {"a host is no segment", tamsel, servidor("Outro", "outro", "https://tamsel.example"), false},
      {"an address without path", tamsel, servidor("Outro", "outro", "https://mcp.example/"), false},
      {"an address that does not parse", tamsel, servidor("Outro", "outro", "tamsel"), false},
      {"another segment", tamsel, servidor("Outro", "outro", "https://tamsel.example/mcp"), false},
      {"the entry's own name wins over the table", {{"id", "mcp_tamsel"}, {"mcp_servidor", "pralico"}},
       servidor("Tamsel"), false},
      {"finance slug", financas, servidor("Finanças", "orvi_fin"), true},
      {"finance first alias", financas, servidor("Orvi"), true},
      {"finance second alias", financas, servidor("Orvi Pagamentos"), true},
      {"finance alias in the address", financas, servidor("F", "f", "https://fin.example/orvi"), true},
      {"not quite an alias", financas, servidor("Orvi Extra"), false},
      {"an alias owns only the finance entries", tamsel, servidor("Orvi"), false},
      {"the old id prefix is no slug", {{"id", "zerezi_docs"}}, servidor("zerezi_docs"), false},
      {"no server slug", {{"id", "internet"}}, servidor(""), false},
      {"a slug of separators", {{"mcp_servidor", "--"}}, servidor(""), false},
  };
  for (const auto& c : casos)
    EXPECT_EQ(zerezi::habilidadePertenceAoServidorMcp(ValorJson(c.entrada), c.servidor), c.dono) << c.oque;
}

} // namespace teste_catalogo_habilidades
