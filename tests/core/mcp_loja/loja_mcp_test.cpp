// The MCP store's entries as the catalogue gives them, when one is listed
// and usable, and the fetch from the fake account service.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "core/mcp_loja/loja_mcp.hpp"
#include "tests/core/mcp_loja/apoio_da_loja.hpp"
#include "tests/fakes/servico_de_conta.hpp"

namespace zerezi {
namespace {

using JsonDaLoja = nlohmann::ordered_json;

JsonDaLoja curadoriaCompletaDaLoja() { return teste::curadoriaAprovadaDaLoja(); }

// A curated local npm entry that is usable as it stands.
JsonDaLoja entradaUsavelDaLoja() {
  return {{"slug", "arquivos"},
          {"nome", "Arquivos"},
          {"visibilidade", "publica"},
          {"comando", "npx -y pacote-arquivos@1.2.3 --root /data"},
          {"pacote_npm", "pacote-arquivos"},
          {"versao_npm", "1.2.3"},
          {"bin_npm", "pacote-arquivos"},
          {"ferramentas", {{{"nome", "ler"}, {"acesso", "leitura"}, {"evidencia", "src/ler.ts"}}}},
          {"curadoria", curadoriaCompletaDaLoja()}};
}

ItemDaLoja lerDaLoja(const JsonDaLoja& j) { return ItemDaLoja::fromJson(ValorJson(j)); }

TEST(ItemDaLojaTest, ReadsEachKeyWithTheCataloguesDefaults) {
  const ItemDaLoja vazio = lerDaLoja(JsonDaLoja::object());
  EXPECT_EQ(vazio.visibilidade, "fechada");
  EXPECT_EQ(vazio.estadoDoCatalogo, "disponivel");
  EXPECT_FALSE(vazio.curadoria.has_value());
  EXPECT_TRUE(vazio.ferramentas.empty());
  EXPECT_FALSE(vazio.local());

  const ItemDaLoja i = lerDaLoja({{"slug", 7},
                                  {"nome", nullptr},
                                  {"visibilidade", "  Publica "},
                                  {"usa_conta", "true"},
                                  {"recomendado", true},
                                  {"plataformas", {"Linux", 3, true}},
                                  {"ferramentas", {{{"nome", "x"}, {"acesso", nullptr}}}},
                                  {"estado", "pausado"},
                                  {"documentacao", "ignorada"}});
  EXPECT_EQ(i.slug, "7");
  EXPECT_EQ(i.nome, "");
  EXPECT_EQ(i.visibilidade, "publica");
  EXPECT_FALSE(i.usaContaDoCatalogo) << "only the boolean true sets a flag";
  EXPECT_TRUE(i.recomendado);
  EXPECT_EQ(i.plataformas, (std::vector<std::string>{"Linux", "3", "true"}));
  ASSERT_EQ(i.ferramentas.size(), 1u);
  EXPECT_EQ(i.ferramentas[0].acesso, "desconhecido");
  EXPECT_EQ(i.estadoDoCatalogo, "pausado");

  // A curation key holding null is still a curation record (an empty one).
  const ItemDaLoja nulo = lerDaLoja({{"curadoria", nullptr}});
  ASSERT_TRUE(nulo.curadoria.has_value());
  EXPECT_FALSE(nulo.curadoria->homologada());

  EXPECT_THROW(lerDaLoja({{"ferramentas", {"texto"}}}), std::exception) << "a tool must be an object";
}

TEST(CuradoriaMcpTest, OnlyACompleteReviewIsHomologated) {
  EXPECT_TRUE(CuradoriaMcp::fromJson(ValorJson(curadoriaCompletaDaLoja())).homologada());
  struct Caso {
    const char* chave;
    JsonDaLoja valor;
  };
  const Caso casos[] = {
      {"formato", "1"},
      {"formato", 1.0},
      {"formato", 2},
      {"estado_auditoria", "Homologado"},
      {"licenca_codigo", "  "},
      {"licenca_documentacao", nullptr},
      {"evidencia_licenca", 5},
      {"commit", std::string(39, 'a')},
      {"commit", std::string(40, 'g')},
      {"artefato", ""},
      {"integridade", "sha512:" + std::string(64, 'b')},
      {"integridade", "sha256:" + std::string(63, 'b')},
      {"destino", "nuvem"},
      {"credencial", "conta"},
      {"risco", "Baixo"},
      {"revisor", ""},
      {"revisado_em", "ontem"},
      {"revisado_em", "2026-02-30"},
      {"escopo_completo", "true"},
      {"fonte_escopo", ""},
      {"ensaio_runtime", "pendente"},
      {"evidencia_ensaio", ""},
  };
  for (const auto& c : casos) {
    JsonDaLoja j = curadoriaCompletaDaLoja();
    j[c.chave] = c.valor;
    EXPECT_FALSE(CuradoriaMcp::fromJson(ValorJson(j)).homologada()) << c.chave << " = " << c.valor.dump();
  }
  // Texts are trimmed; a date-time and a date both count as a review date.
  JsonDaLoja aparado = curadoriaCompletaDaLoja();
  aparado["risco"] = " alto ";
  aparado["revisado_em"] = "2026-05-10T12:30:00Z";
  EXPECT_TRUE(CuradoriaMcp::fromJson(ValorJson(aparado)).homologada());
  EXPECT_FALSE(CuradoriaMcp::fromJson(ValorJson(JsonDaLoja::array({curadoriaCompletaDaLoja()}))).homologada());
}

TEST(ItemDaLojaTest, EffectiveStateRules) {
  EXPECT_EQ(lerDaLoja(entradaUsavelDaLoja()).estado(), "disponivel");
  struct Caso {
    const char* oque;
    std::function<void(JsonDaLoja&)> mudar;
    const char* esperado;
  };
  const Caso casos[] = {
      // A command from the catalogue runs here: without a reviewed record it never does.
      {"local without curation", [](JsonDaLoja& j) { j.erase("curadoria"); }, "em_implementacao"},
      {"local with a null curation", [](JsonDaLoja& j) { j["curadoria"] = nullptr; }, "em_implementacao"},
      {"remote without curation keeps the catalogue's state",
       [](JsonDaLoja& j) {
         j.erase("curadoria");
         j.erase("comando");
         j["url"] = "https://mcp.exemplo.com";
       },
       "disponivel"},
      {"remote candidate without curation",
       [](JsonDaLoja& j) {
         j.erase("curadoria");
         j.erase("comando");
         j["candidato"] = true;
       },
       "em_implementacao"},
      {"catalogue state kept", [](JsonDaLoja& j) { j["estado"] = "beta"; }, "beta"},
      {"not homologated", [](JsonDaLoja& j) { j["curadoria"]["risco"] = "altissimo"; }, "em_implementacao"},
      {"uses the account", [](JsonDaLoja& j) { j["usa_conta"] = true; }, "em_implementacao"},
      {"no tools", [](JsonDaLoja& j) { j["ferramentas"] = JsonDaLoja::array(); }, "em_implementacao"},
      {"a tool of unknown access", [](JsonDaLoja& j) { j["ferramentas"][0]["acesso"] = "desconhecido"; },
       "em_implementacao"},
      {"a tool without evidence", [](JsonDaLoja& j) { j["ferramentas"][0]["evidencia"] = " "; }, "em_implementacao"},
      {"local entry reviewed for remote use", [](JsonDaLoja& j) { j["curadoria"]["destino"] = "remoto"; },
       "em_implementacao"},
      {"remote entry reviewed for local use",
       [](JsonDaLoja& j) {
         j.erase("comando");
         j["curadoria"]["destino"] = "local";
       },
       "em_implementacao"},
      {"two-part version", [](JsonDaLoja& j) { j["versao_npm"] = "1.2"; }, "em_implementacao"},
      {"caret range", [](JsonDaLoja& j) { j["versao_npm"] = "^1.2.3"; }, "em_implementacao"},
      {"pre-release and build", [](JsonDaLoja& j) { j["versao_npm"] = "1.2.3-beta.1+build.5"; }, "disponivel"},
      {"devtools without both switches off",
       [](JsonDaLoja& j) {
         j["slug"] = "chrome-devtools";
         j["curadoria"]["telemetria_desligada"] = true;
       },
       "em_implementacao"},
      {"devtools with both switches off",
       [](JsonDaLoja& j) {
         j["slug"] = " Chrome-DevTools-MCP ";
         j["curadoria"]["telemetria_desligada"] = true;
         j["curadoria"]["crux_desligado"] = true;
       },
       "disponivel"},
  };
  for (const auto& c : casos) {
    JsonDaLoja j = entradaUsavelDaLoja();
    c.mudar(j);
    EXPECT_EQ(lerDaLoja(j).estado(), c.esperado) << c.oque;
  }
}

TEST(ItemDaLojaTest, ManagedInstallAccountAndPlatformTests) {
  JsonDaLoja j = entradaUsavelDaLoja();
  EXPECT_TRUE(lerDaLoja(j).instalacaoNpmGerenciada());
  j["bin_npm"] = "";
  EXPECT_FALSE(lerDaLoja(j).instalacaoNpmGerenciada());

  j["plataformas"] = {" LINUX ", "macOS"};
  EXPECT_TRUE(lerDaLoja(j).compativelCom("linux "));
  EXPECT_FALSE(lerDaLoja(j).compativelCom("Windows"));
  EXPECT_FALSE(lerDaLoja(JsonDaLoja::object()).compativelCom("Linux")) << "no platforms suits nothing";

  const JsonDaLoja conta = {{"slug", " Zerezi_Gmail "}, {"usa_conta", true}, {"url", "https://api.zerezi.ai/mcp/gmail"}};
  EXPECT_TRUE(lerDaLoja(conta).usaConta());
  struct Caso {
    const char* oque;
    std::function<void(JsonDaLoja&)> mudar;
  };
  const Caso casos[] = {
      {"not said by the catalogue", [](JsonDaLoja& c) { c["usa_conta"] = false; }},
      {"curated", [](JsonDaLoja& c) { c["curadoria"] = curadoriaCompletaDaLoja(); }},
      {"not a reserved slug", [](JsonDaLoja& c) { c["slug"] = "gmail"; }},
      {"playwright", [](JsonDaLoja& c) { c["slug"] = "playwright"; }},
      {"local", [](JsonDaLoja& c) { c["comando"] = "npx x"; }},
      {"plain http", [](JsonDaLoja& c) { c["url"] = "http://api.zerezi.ai/mcp"; }},
      {"user information", [](JsonDaLoja& c) { c["url"] = "https://eu@api.zerezi.ai/mcp"; }},
      {"another host", [](JsonDaLoja& c) { c["url"] = "https://api.zerezi.ai.exemplo.com/mcp"; }},
      {"another port", [](JsonDaLoja& c) { c["url"] = "https://api.zerezi.ai:8443/mcp"; }},
  };
  for (const auto& c : casos) {
    JsonDaLoja k = conta;
    c.mudar(k);
    EXPECT_FALSE(lerDaLoja(k).usaConta()) << c.oque;
  }
  JsonDaLoja porta = conta;
  porta["url"] = "https://API.zerezi.ai:443/mcp";
  EXPECT_TRUE(lerDaLoja(porta).usaConta());
}

TEST(ItemDaLojaTest, OnlyPublicEntriesOutsideTheReservedSlugsAreListed) {
  struct Caso {
    JsonDaLoja entrada;
    bool listada;
  };
  const Caso casos[] = {
      {{{"slug", "a"}, {"visibilidade", " Publica "}}, true},
      {{{"slug", "a"}}, false},
      {{{"slug", "a"}, {"visibilidade", "fechada"}}, false},
      {{{"slug", " ZeRezi_Gmail "}, {"visibilidade", "publica"}}, false},
      {{{"slug", "playwright"}, {"visibilidade", "publica"}}, false},
      {{{"slug", "zerezi_gmail_extra"}, {"visibilidade", "publica"}}, true},
  };
  for (const auto& c : casos) EXPECT_EQ(itemPertenceAoCatalogoMcp(lerDaLoja(c.entrada)), c.listada) << c.entrada.dump();
}

TEST(EnderecoDoCatalogoMcpTest, SchemeHostAndStatedPortOnly) {
  EXPECT_EQ(enderecoDoCatalogoMcp(" https://api.exemplo.com:8443/v1/x?q=1#f "),
            "https://api.exemplo.com:8443/mcp/catalogo.json");
  EXPECT_EQ(enderecoDoCatalogoMcp("https://api.exemplo.com/v1"), "https://api.exemplo.com/mcp/catalogo.json");
  EXPECT_EQ(enderecoDoCatalogoMcp("http://127.0.0.1:9/"), "http://127.0.0.1:9/mcp/catalogo.json");
  for (const char* ruim : {"", "api.exemplo.com", "https://", "::"})
    EXPECT_THROW(enderecoDoCatalogoMcp(ruim), std::exception) << ruim;
}

class LojaNoServicoTest : public ::testing::Test {
protected:
  ResultadoLojaMcp buscar(const std::string& base) { return base::rodar(buscarLojaMcpDetalhado(base)); }
  fakes::ServicoDeConta servico;
};

TEST_F(LojaNoServicoTest, FetchesFromTheHostAndKeepsListedEntriesInOrder) {
  const JsonDaLoja servidores = {{{"slug", "b"}, {"nome", "B"}, {"visibilidade", "publica"}},
                                 {{"slug", "zerezi_casa"}, {"visibilidade", "publica"}},
                                 {{"slug", "oculta"}},
                                 {{"slug", "a"}, {"nome", "A"}, {"visibilidade", "publica"}}};
  servico.atenderCatalogoMcp(servidores.dump());
  const ResultadoLojaMcp r = buscar(servico.endereco() + "/v1/zu?x=1");
  EXPECT_FALSE(r.erro.has_value());
  ASSERT_EQ(r.itens.size(), 2u);
  EXPECT_EQ(r.itens[0].nome, "B");
  EXPECT_EQ(r.itens[1].nome, "A");
  ASSERT_EQ(servico.pedidos().size(), 1u);
  EXPECT_EQ(servico.pedidos()[0].caminho, "/mcp/catalogo.json");
  EXPECT_EQ(servico.pedidos()[0].consulta, "");

  // Nothing is cached: the next call asks again.
  servico.atenderCatalogoMcp(fakes::RespostaDoServico{200, "{}"});
  const ResultadoLojaMcp vazio = buscar(servico.endereco());
  EXPECT_FALSE(vazio.erro.has_value());
  EXPECT_TRUE(vazio.itens.empty());
  EXPECT_EQ(servico.pedidos().size(), 2u);
}

TEST_F(LojaNoServicoTest, EveryFailureGivesNoEntriesAndTheOneText) {
  const fakes::RespostaDoServico respostas[] = {
      {404, R"({"servidores":[]})"},
      {200, ""},
      {200, "[]"},
      {200, "{\"servidores\":[{\"slug\":\"\xff\xfe\",\"visibilidade\":\"publica\"}]}"},
      {200, R"({"servidores":{"slug":"a"}})"},
      // One malformed entry fails the whole catalogue, never a part of it.
      {200, R"({"servidores":[{"slug":"a","visibilidade":"publica"},3]})"},
      {200, R"({"servidores":[{"slug":"a","visibilidade":"publica","ferramentas":["x"]}]})"},
  };
  for (const auto& resposta : respostas) {
    servico.atenderCatalogoMcp(resposta);
    const ResultadoLojaMcp r = buscar(servico.endereco());
    EXPECT_TRUE(r.itens.empty()) << resposta.corpo;
    EXPECT_EQ(r.erro, std::optional<std::string>("Não foi possível carregar o catálogo MCP")) << resposta.corpo;
  }
  // An unusable address and a closed port fail the same way, without throwing.
  EXPECT_EQ(buscar("nada").erro, std::optional<std::string>("Não foi possível carregar o catálogo MCP"));
  EXPECT_EQ(buscar("http://127.0.0.1:1").erro, std::optional<std::string>("Não foi possível carregar o catálogo MCP"));
}

} // namespace
} // namespace zerezi
