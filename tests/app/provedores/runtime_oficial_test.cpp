// What the turn engine hands an installed coding-agent tool: full access
// only when the person chose it, the conversation's MCP servers' tools and,
// for approval before writing, its file tools; and the label of the alias
// that answered, stored on the provider.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/estado/app_state.hpp"
#include "app/provedores/runtime_oficial_nos_provedores.hpp"
#include "core/ferramentas/arquivos/ferramentas_de_arquivo.hpp"
#include "core/ferramentas/executor/catalogo_de_ferramentas.hpp"
#include "core/oficial/turno/ponte_mcp_runtime.hpp"
#include "core/permissoes/politica.hpp"
#include "core/projetos/projetos.hpp"
#include "data/preferencias/store.hpp"
#include "llm/transportes/llm_transport.hpp"
#include "tests/app/lista_de_ferramentas/apoio_lista.hpp"
#include "tests/app/turnos/apoio_turnos.hpp"

namespace {

using namespace zerezi;

class RuntimeOficialNoTurno : public teste::TurnosTeste {
protected:
  void SetUp() override {
    TurnosTeste::SetUp();
    ProviderProfile p("oficial-codex");
    p.name = "Codex";
    p.access = ProviderAccess::contaOficial;
    p.runtimeId = "codex";
    p.model = "gpt-5.1";
    provedoresEMotores(*estado).providers.push_back(p);
    base::rodar(store->setActiveProvider("oficial-codex"));
    RuntimeOficialTransport::instalarTurno([this](std::vector<OutMessage>, std::string, ChatOptions o, ProviderProfile,
                                                  std::optional<std::string>) -> base::Fluxo<LlmEvent> {
      vistas.push_back(o);
      co_yield LlmEvent::delta("feito");
      co_yield LlmEvent::done(std::nullopt, false);
    });
  }
  void TearDown() override {
    if (Projetos::instance().atual) base::rodar(Projetos::instance().fechar());
    for (const char* n : {"ler_arquivo", "listar_pasta", "encontrar_arquivos", "buscar_arquivos", "escrever_arquivo",
                          "editar_arquivo", "aplicar_patch", "remover_arquivo", "editar_notebook"})
      CatalogoDeFerramentas::instance().remover(n);
    teste::limparVizinhos();
    RuntimeOficialTransport::instalarTurno({});
    base::rodar(aplicarPolitica(Politica::solicitar));
    TurnosTeste::TearDown();
  }
  std::vector<ChatOptions> vistas;
};

TEST_F(RuntimeOficialNoTurno, FullAccessReachesTheToolOnlyWhenChosen) {
  struct Caso {
    const char* nome;
    Politica politica;
    bool acessoCompleto;
    const char* origem = "";
  };
  const std::vector<Caso> casos = {
      {"asks for approval", Politica::solicitar, false},
      {"approves for me", Politica::aprovarPorMim, false},
      {"full access", Politica::acessoCompleto, true},
      {"full access, a turn for the companion", Politica::acessoCompleto, false, "dazudir"},
  };
  for (const auto& c : casos) {
    base::rodar(aplicarPolitica(c.politica));
    auto conversa = gravarConversa(c.nome, 1000);
    conversa.origem = c.origem;
    base::rodar(db->upsertConversation(conversa));
    base::rodar(
        operacoesDaBiblioteca(*estado).openConversation(conversa.id(), {.notify = false, .persistirComoAtiva = false}));
    vistas.clear();
    ASSERT_EQ(base::rodar(estado->send("faça", {})), ResultadoEnvio::enviado) << c.nome;
    ASSERT_EQ(vistas.size(), 1u) << c.nome;
    EXPECT_EQ(vistas[0].acessoCompleto, c.acessoCompleto) << c.nome;
    EXPECT_FALSE(vistas[0].aprovarAntesDeGravar) << c.nome << ": no project, no approval before writing";
    EXPECT_EQ(linhas(conversa.id()).back().text(), "feito") << c.nome;
  }
}

// The route offers the model none of the application's tools, yet the turn
// lends the tool the conversation's servers' tools, and the file tools only
// where writing waits for approval; the bridge opened from those options
// serves exactly those groups.
TEST_F(RuntimeOficialNoTurno, TheToolBorrowsTheServersToolsAndTheFileToolsOnlyWhereWritingWaits) {
  namespace fs = std::filesystem;
  using Nomes = std::vector<std::string>;
  teste::limparVizinhos();
  teste::guardarServidores(*store, nlohmann::json::array({{{"nome", "Alfa"}, {"slug", "alfa"}, {"ligado", true}, {"permite_projeto_local", true}}}));
  Projetos::instance().usar(*store);
  registrarFerramentasDeArquivo();
  struct Caso {
    const char* nome;
    std::optional<OndeMora> projeto; // none: a chat without a project
    bool aprovar;
    Nomes deArquivo;
    Nomes slugs;
  };
  const Nomes arquivos = {"aplicar_patch",    "buscar_arquivos", "editar_arquivo", "encontrar_arquivos",
                          "escrever_arquivo", "ler_arquivo",     "remover_arquivo"};
  const std::vector<Caso> casos = {
      {"chat", std::nullopt, true, {}, {"alfa"}},
      {"code, writing unwatched", OndeMora::local, false, {}, {"alfa"}},
      {"code, writing waits", OndeMora::local, true, arquivos, {"alfa", "zerezi_arquivos"}},
      {"a folder shared on the network", OndeMora::rede, true, arquivos, {"alfa", "zerezi_arquivos"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    teste::servidorPronto("alfa", {"busca"}, /*recursos=*/true);
    base::rodar(store->setAprovarAntesDeGravar(c.aprovar));
    auto conversa = gravarConversa(c.nome, 1000, c.projeto ? "obra" : "");
    if (c.projeto) {
      fs::create_directories(raiz_ + "/obra");
      Projeto p;
      p.nome = "obra";
      p.caminho = raiz_ + "/obra";
      p.onde = *c.projeto;
      base::rodar(Projetos::instance().abrir(p));
    }
    base::rodar(
        operacoesDaBiblioteca(*estado).openConversation(conversa.id(), {.notify = false, .persistirComoAtiva = false}));
    base::rodar(store->setMcpsPorConversa({{conversa.id(), {"alfa"}}}));
    vistas.clear();
    ASSERT_EQ(base::rodar(estado->send("faça", {})), ResultadoEnvio::enviado);
    ASSERT_EQ(vistas.size(), 1u);
    const ChatOptions& o = vistas[0];
    EXPECT_EQ(teste::nomes(o.ferramentasEmprestadas), Nomes{"mcp__alfa__busca"})
        << "only a server's own tools, never its resource helpers";
    Nomes deArquivo = teste::nomes(o.ferramentasDeGravacao);
    std::sort(deArquivo.begin(), deArquivo.end());
    EXPECT_EQ(deArquivo, c.deArquivo);
    EXPECT_EQ(bool(o.executarGravacao), !c.deArquivo.empty());
    EXPECT_FALSE(o.projetoRemoto) << "only an SSH project runs on another machine";
    EXPECT_NO_THROW(validarRevisaoDoRuntime("codex", o));
    const auto ponte = abrirPonteDoTurno("codex", o);
    ASSERT_TRUE(ponte);
    EXPECT_EQ(ponte->slugs(), c.slugs);
    ponte->fechar();
    if (c.projeto) base::rodar(Projetos::instance().fechar());
  }
}

TEST_F(RuntimeOficialNoTurno, TheAliasThatAnsweredIsNamedOnTheStoredProvider) {
  ProviderProfile claude("oficial-claude");
  claude.access = ProviderAccess::contaOficial;
  claude.runtimeId = "claude";
  claude.model = "sonnet";
  provedoresEMotores(*estado).providers.push_back(claude);
  base::rodar(registrarModeloQueRodouNosProvedores(provedoresEMotores(*estado), "oficial-claude", "sonnet",
                                                   "claude-sonnet-4-6"));
  const auto guardados = store->loadProviders();
  const ProviderProfile* achado = nullptr;
  for (const auto& p : guardados)
    if (p.id() == "oficial-claude") achado = &p;
  ASSERT_TRUE(achado);
  EXPECT_EQ(achado->modelInfo.json()["sonnet"]["rotulo"], "Sonnet 4.6");
  // Another family than the one asked names nothing.
  base::rodar(registrarModeloQueRodouNosProvedores(provedoresEMotores(*estado), "oficial-claude", "opus",
                                                   "claude-sonnet-4-6"));
  for (const auto& p : provedoresEMotores(*estado).providers) {
    if (p.id() == "oficial-claude") {
      EXPECT_FALSE(p.modelInfo.json().contains("opus"));
    }
  }
}

} // namespace
