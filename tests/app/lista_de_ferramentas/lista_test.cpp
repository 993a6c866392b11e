#include "app/estado/familias/lista_de_ferramentas.hpp"

#include <gtest/gtest.h>

#include "app/turnos/ferramentas/filtro_de_ferramentas.hpp"
#include "base/fluxo.hpp"
#include "core/ferramentas/executor/catalogo_de_ferramentas.hpp"
#include "core/permissoes/modo_plano.hpp"
#include "core/permissoes/permissoes.hpp"
#include "data/preferencias/store.hpp"
#include "tests/app/lista_de_ferramentas/apoio_lista.hpp"
#include "tests/comum/store_nos_servicos.hpp"

namespace zerezi {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;
using Nomes = std::vector<std::string>;

FerramentaSpec spec(const std::string& nome) { return FerramentaSpec{nome, "", ValorJson()}; }

TEST(FiltroDoCatalogo, WebToolsFollowTheModeTheSearchAndTheServers) {
  const std::vector<FerramentaSpec> catalogo = {spec("ler_arquivo"),         spec("ler_pagina"),
                                                spec("pesquisar_internet"),  spec("delegar_em_segundo_plano"),
                                                spec("linguagem_simbolos"),  spec("ver_trabalhos_em_segundo_plano")};
  struct Caso {
    const char* nome;
    FiltroDoCatalogo filtro;
    Nomes esperado;
  };
  const Nomes tudoSemLinguagem = {"ler_arquivo", "ler_pagina", "pesquisar_internet", "delegar_em_segundo_plano",
                                  "ver_trabalhos_em_segundo_plano"};
  const std::vector<Caso> casos = {
      {"web on with a search means", {.web = true, .pesquisa = true}, tudoSemLinguagem},
      {"web on without search: only reading pages",
       {.web = true},
       {"ler_arquivo", "ler_pagina", "delegar_em_segundo_plano", "ver_trabalhos_em_segundo_plano"}},
      {"web off", {.pesquisa = true}, {"ler_arquivo", "delegar_em_segundo_plano", "ver_trabalhos_em_segundo_plano"}},
      {"an MCP server active, whatever the web",
       {.mcpAtivo = true, .web = true, .pesquisa = true},
       {"ler_arquivo", "delegar_em_segundo_plano", "ver_trabalhos_em_segundo_plano"}},
      {"beside an exclusive server the catalogue keeps its web tools",
       {.exclusivo = true, .mcpAtivo = true},
       tudoSemLinguagem},
      {"a background conversation never delegates",
       {.segundoPlano = true, .web = true, .pesquisa = true},
       {"ler_arquivo", "ler_pagina", "pesquisar_internet"}},
      {"language servers usable",
       {.linguagemUsavel = true},
       {"ler_arquivo", "delegar_em_segundo_plano", "linguagem_simbolos", "ver_trabalhos_em_segundo_plano"}},
  };
  for (const auto& caso : casos) {
    EXPECT_EQ(teste::nomes(filtrarCatalogo(catalogo, caso.filtro)), caso.esperado) << caso.nome;
  }
}

// Once linked, the catalogue's offering follows the zone of the work that
// asks: the plan flag of its turn and the permissions of its project.
TEST(ZonaDoCatalogo, TheOfferingFollowsTheRunningTurnsPlanFlagAndProject) {
  const auto store = teste::storeSemArquivo();
  teste::StoreNosServicos uso(*store, Permissoes::instance());
  ligarZonaDoCatalogo();
  struct Desligar {
    ~Desligar() {
      ZonaDoCatalogo::capacidadePermitida = nullptr;
      ZonaDoCatalogo::modoPlanoAtivo = nullptr;
    }
  } desligar;
  auto limiteDeLinhas = [](const std::vector<FerramentaSpec>& lista) {
    for (const auto& f : lista) {
      if (f.nome != "ler_arquivo") continue;
      const auto& j = f.esquema.json();
      return j["properties"]["quantidade_linhas"].value("maximum", 0);
    }
    return -1;
  };
  auto oferta = []() -> base::Tarefa<std::vector<FerramentaSpec>> { co_return especsDoCatalogo(true); };
  const int proprio = ferramentaPor("ler_arquivo")->esquema.json()["properties"]["quantidade_linhas"].value("maximum", 0);
  EXPECT_GT(proprio, 300);
  EXPECT_EQ(limiteDeLinhas(especsDoCatalogo(true)), proprio);
  EXPECT_EQ(limiteDeLinhas(base::rodar(ModoPlano::comModo(true, oferta))), 300);

  // Files denied in one project: its turns are not offered the file tools,
  // work elsewhere still is.
  const std::string projeto = "zona-do-catalogo-teste";
  auto negar = [] { return Permissoes::instance().definir(Capacidade::arquivos, Permissao::negar); };
  base::rodar(Permissoes::rodarNoProjeto(projeto, negar));
  const Nomes noProjeto = teste::nomes(base::rodar(Permissoes::rodarNoProjeto(projeto, oferta)));
  const Nomes fora = teste::nomes(especsDoCatalogo(true));
  EXPECT_NE(std::find(fora.begin(), fora.end(), "ler_arquivo"), fora.end());
  EXPECT_EQ(std::find(noProjeto.begin(), noProjeto.end(), "ler_arquivo"), noProjeto.end());
  EXPECT_NE(std::find(noProjeto.begin(), noProjeto.end(), "delegar_em_segundo_plano"), noProjeto.end());
}

TEST(GerarImagem, TheProfileDrawsUnlessTheModelsInformationSaysNo) {
  struct Caso {
    const char* nome;
    ProviderKind kind;
    bool suporta;
    ordered_json info; // of model "m"
    bool esperado;
  };
  const std::vector<Caso> casos = {
      {"no entry for the model", ProviderKind::openai, true, ordered_json::object(), true},
      {"the profile does not draw", ProviderKind::openai, false, ordered_json::object(), false},
      {"never an Anthropic profile", ProviderKind::anthropic, true, ordered_json::object(), false},
      {"never a Gemini profile", ProviderKind::gemini, true, ordered_json::object(), false},
      {"capacidades is read first",
       ProviderKind::openai,
       true,
       {{"m", {{"capacidades", {{"image_generation", false}}}, {"geracao_imagem", true}}}},
       false},
      {"the first key present decides",
       ProviderKind::openai,
       true,
       {{"m", {{"geracao_imagem", true}, {"image_generation", false}}}},
       true},
      {"a value that is not true says no", ProviderKind::openai, true, {{"m", {{"gera_imagem", "sim"}}}}, false},
      {"capacidades without a key: the top level",
       ProviderKind::openai,
       true,
       {{"m", {{"capacidades", {{"visao", true}}}, {"images_generation", false}}}},
       false},
      {"no key anywhere", ProviderKind::openai, true, {{"m", {{"contexto", 128000}}}}, true},
  };
  for (const auto& caso : casos) {
    ProviderProfile p("p");
    p.kind = caso.kind;
    p.supportsImageGeneration = caso.suporta;
    p.modelInfo = ValorJson(caso.info);
    EXPECT_EQ(modeloPodeGerarImagem(p, "m"), caso.esperado) << caso.nome;
  }
  EXPECT_EQ(especDeGerarImagem().nome, "gerar_imagem");
  EXPECT_EQ(especDeGerarImagem().esquema.json()["required"], ordered_json::array({"prompt"}));
}

TEST(FerramentasLocais, OnlyAZuAccountInZuModeGoesWithout) {
  EXPECT_TRUE(deveUsarFerramentasLocais({.podeZu = false, .zu = false}));
  EXPECT_TRUE(deveUsarFerramentasLocais({.podeZu = false, .zu = true}));
  EXPECT_TRUE(deveUsarFerramentasLocais({.podeZu = true, .zu = false}));
  EXPECT_FALSE(deveUsarFerramentasLocais({.podeZu = true, .zu = true}));
}

class ListaDaRota : public teste::EstadoTeste {
protected:
  void SetUp() override {
    teste::EstadoTeste::SetUp();
    teste::limparVizinhos();
    teste::guardarServidores(*store, json::array({
                                         {{"nome", "Alfa"}, {"slug", "alfa"}, {"ligado", true}},
                                         {{"nome", "Só"}, {"slug", "so"}, {"ligado", true}, {"exclusivo", true}},
                                         {{"nome", "Casa"}, {"slug", "zerezi_casa"}, {"ligado", true}},
                                     }));
    teste::servidorPronto("alfa", {"busca"});
    teste::servidorPronto("so", {"tudo"});
    teste::servidorPronto("zerezi_casa", {"conta"});
  }
  void TearDown() override {
    teste::limparVizinhos();
    teste::EstadoTeste::TearDown();
  }
  static ProviderProfile perfil(ProviderKind kind, bool desenha = true) {
    ProviderProfile p("p");
    p.kind = kind;
    p.baseUrl = "http://127.0.0.1:9/v1";
    p.supportsImageGeneration = desenha;
    return p;
  }
};

TEST_F(ListaDaRota, TheListByTransportZuServersVaultAndImage) {
  const Nomes cofre = {"obsidian_buscar",  "obsidian_ler",         "obsidian_listar",         "obsidian_criar",
                       "obsidian_anexar", "obsidian_nota_do_dia", "obsidian_salvar_conversa"};
  auto com = [](Nomes a, const Nomes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  ProviderProfile oficial = perfil(ProviderKind::openai);
  oficial.access = ProviderAccess::contaOficial;
  struct Caso {
    const char* nome;
    ProviderProfile perfil;
    bool zu;
    std::vector<std::string> escolhidos;
    bool comCofre;
    Nomes esperado;
  };
  const std::vector<Caso> casos = {
      {"a drawing endpoint", perfil(ProviderKind::openai), false, {}, false, {"mcp__zerezi_casa__conta", "gerar_imagem"}},
      {"a server chosen and a vault",
       perfil(ProviderKind::openai),
       false,
       {"alfa"},
       true,
       com(com({"mcp__alfa__busca", "mcp__zerezi_casa__conta"}, cofre), {"gerar_imagem"})},
      {"an exclusive server stands alone", perfil(ProviderKind::openai), false, {"so"}, true, {"mcp__so__tudo"}},
      {"Anthropic never draws", perfil(ProviderKind::anthropic), false, {}, false, {"mcp__zerezi_casa__conta"}},
      {"Gemini never draws", perfil(ProviderKind::gemini), false, {"alfa"}, false,
       {"mcp__alfa__busca", "mcp__zerezi_casa__conta"}},
      {"the official runtime brings its own tools", oficial, false, {"alfa"}, true, {}},
      {"ZU mode", perfil(ProviderKind::openai), true, {"alfa"}, true, {}},
  };
  for (const auto& caso : casos) {
    auto c = gravarConversa("t", 10);
    c.zu = caso.zu;
    base::rodar(store->setMcpsPorConversa({{c.id(), caso.escolhidos}}));
    CofreObsidian::instance().raiz = caso.comCofre ? "/tmp/cofre" : "";
    EXPECT_EQ(teste::nomes(listaDeFerramentas(*estado).ferramentasPara(caso.perfil, "m", c)), caso.esperado)
        << caso.nome;
  }
}

TEST_F(ListaDaRota, ServerToolsCarryTheirServerAndOnlyReadyServersCount) {
  auto c = gravarConversa("t", 10);
  base::rodar(store->setMcpsPorConversa({{c.id(), {"alfa"}}}));
  teste::servidorPronto("alfa", {"busca"}, /*recursos=*/true);
  auto lista = listaDeFerramentas(*estado).ferramentasPara(perfil(ProviderKind::openai, false), "m", c);
  ASSERT_EQ(teste::nomes(lista),
            (Nomes{"mcp__alfa__busca", "mcp__zerezi_casa__conta", "mcp_listar_recursos", "mcp_ler_recurso"}));
  EXPECT_EQ(lista[0].descricao, "[Servidor MCP: Alfa] faz busca");
  EXPECT_EQ(lista[1].descricao, "faz conta"); // the account's own connector keeps its words
  EXPECT_EQ(lista[2].esquema.json()["properties"]["servidor"]["enum"], ordered_json::array({"alfa"}));

  Mcp::instance().estados["alfa"] = EstadoMcp::conectando;
  Mcp::instance().canais.erase("zerezi_casa");
  Mcp::instance().estados.erase("zerezi_casa");
  EXPECT_TRUE(listaDeFerramentas(*estado).ferramentasPara(perfil(ProviderKind::openai, false), "m", c).empty());

  // Code mode offers no account connector.
  c.codigo = true;
  Mcp::instance().estados["alfa"] = EstadoMcp::pronto;
  teste::servidorPronto("zerezi_casa", {"conta"});
  EXPECT_EQ(teste::nomes(listaDeFerramentas(*estado).ferramentasPara(perfil(ProviderKind::openai, false), "m", c)),
            (Nomes{"mcp__alfa__busca", "mcp_listar_recursos", "mcp_ler_recurso"}));
}

TEST_F(ListaDaRota, BuildingTheListRereadsOnlyStaleToolLists) {
  auto& mcp = Mcp::instance();
  for (const char* slug : {"alfa", "so", "zerezi_casa"}) teste::servidorPronto(slug, {"busca"});
  const std::int64_t agora = 10'000'000;
  mcp.lidasEm["alfa"] = agora - 600'000;
  mcp.lidasEm["so"] = agora - 599'999;
  mcp.lidasEm.erase("zerezi_casa");
  auto listagens = [&](const char* slug) { return static_cast<teste::CanalParado&>(*mcp.canais[slug]).listagens; };
  mcp.relerFerramentasSeVelhas(agora);
  teste::esperarAte([&] { return listagens("alfa") + listagens("zerezi_casa") == 2; });
  EXPECT_EQ(listagens("alfa"), 1);
  EXPECT_EQ(listagens("so"), 0);
  EXPECT_EQ(listagens("zerezi_casa"), 1);
}

TEST_F(ListaDaRota, PlanModeKeepsOnlyReadingTools) {
  auto c = gravarConversa("t", 10);
  base::rodar(store->setMcpsPorConversa({{c.id(), {"alfa"}}}));
  EXPECT_FALSE(listaDeFerramentas(*estado)._ferramentasDaRota(perfil(ProviderKind::openai), "m", c, false).empty());
  EXPECT_TRUE(listaDeFerramentas(*estado)._ferramentasDaRota(perfil(ProviderKind::openai), "m", c, true).empty());
}

} // namespace
} // namespace zerezi
