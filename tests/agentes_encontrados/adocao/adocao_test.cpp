// Adopting a found agent over the real project registry, profile store and
// MCP list, with the application's conversation steps played by recording
// hooks: what the profile holds, the conversation it opens, what stops it and
// where, and that the account changing between steps ends it.
#include <gtest/gtest.h>
#include <glib.h>

#include <functional>
#include <filesystem>
#include <map>
#include <set>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "agentes_encontrados/adocao.hpp"
#include "core/governanca/equipes/perfis_agente.hpp"
#include "data/registros/conversation.hpp"
#include "tests/agentes_encontrados/varredura/apoio_da_varredura.hpp"

namespace zerezi {
namespace {

using teste::agenteChamado;
using teste::escreverArquivo;

std::string motivoDaAdocao(base::Tarefa<void> t) {
  try {
    base::rodar(std::move(t));
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

class Adocao : public teste::VarreduraTeste {
protected:
  void SetUp() override {
    VarreduraTeste::SetUp();
    base::rodar(Store::instance().setPerfisAgente(""));
    base::rodar(PerfisAgente::instance().carregar(Store::instance()));
    Projetos::instance().recentes.clear();
    Projetos::instance().conhecidos.clear();
    passos.clear();
    gravadas.clear();
    recusaDoMcp.reset();
    provedores = {"prov-a"};
    antesDoPasso = nullptr;

    auto& g = agentes_encontrados::ganchos();
    g.novoChat = [this]() -> base::Tarefa<void> {
      passo("novoChat");
      co_return;
    };
    g.novaConversa = [this](std::string projeto) -> base::Tarefa<Conversation> {
      passo("novaConversa:" + projeto);
      Conversation c("c-" + std::to_string(++criadas), conta, "prov-a", "modelo-a", "Nova conversa", 1, 1);
      c.projeto = projeto;
      co_return c;
    };
    g.temProvedor = [this](const std::string& id) { return provedores.count(id) > 0; };
    g.ligarMcp = [this](std::string slug, Conversation c) -> base::Tarefa<std::optional<std::string>> {
      passo("ligarMcp:" + slug + "@" + c.id());
      co_return recusaDoMcp;
    };
    g.gravarConversa = [this](Conversation c) -> base::Tarefa<void> {
      passo("gravar:" + c.id());
      gravadas.insert_or_assign(c.id(), c);
      co_return;
    };
    g.atualizarConversas = [this]() -> base::Tarefa<void> {
      passo("atualizar");
      co_return;
    };
  }

  void passo(const std::string& nome) {
    passos.push_back(nome);
    if (antesDoPasso) antesDoPasso(nome);
  }

  // A root "app" with its AGENTS.md and a sub-folder "web" with its CLAUDE.md.
  std::vector<AgenteEncontrado> encontrarEmApp() {
    Projeto app = projetoLocal("app");
    escreverArquivo(app.caminho + "/web/CLAUDE.md", "Use pnpm no web.\n");
    raizApp = app;
    return base::rodar(BuscaDeAgentes().buscar({app}, {.mcp = false})).agentes;
  }

  std::vector<PerfilAgente> perfisDescobertos() const {
    std::vector<PerfilAgente> r;
    for (const auto& p : PerfisAgente::instance().todos())
      if (p.id.rfind("descoberto-", 0) == 0) r.push_back(p);
    return r;
  }

  std::vector<std::string> passos;
  std::map<std::string, Conversation> gravadas;
  std::optional<std::string> recusaDoMcp;
  std::set<std::string> provedores;
  std::function<void(const std::string&)> antesDoPasso;
  int criadas = 0;
  Projeto raizApp;
};

TEST_F(Adocao, PerfilGuardaDeOndeVeioOAgente) {
  const auto agentes = encontrarEmApp();
  const auto* web = agenteChamado(agentes, "app/web");
  ASSERT_TRUE(web && web->projeto);
  const PerfilAgente p = agentes_encontrados::perfilDoAgente(*web, "ana@exemplo.com");
  EXPECT_EQ(p.id, "descoberto-" + web->id);
  EXPECT_EQ(p.nome, "app/web");
  EXPECT_EQ(p.cor, 0xFF59DDAA);
  EXPECT_EQ(p.descricao, "PC");
  EXPECT_EQ(p.destinoDescoberto, (std::map<std::string, std::string>{
                                     {"projeto_id", web->projeto->identidadeEstavel()},
                                     {"mcp_slug", ""},
                                     {"origem", "PC"},
                                 }));
  EXPECT_EQ(p.escopo, EscopoPerfilAgente::projeto);
  EXPECT_EQ(p.projeto, "app/web");
  EXPECT_EQ(p.projetoId, identidadeEstavelPerfilProjeto(*web->projeto));
  EXPECT_FALSE(p.ferramentasPermitidas) << "no restriction without a server";
  EXPECT_EQ(p.systemPrompt, web->regras());
  EXPECT_FALSE(p.injetarAgentsMd);
  EXPECT_EQ(p.conta, "ana@exemplo.com");
  EXPECT_EQ(p.modoModelo, ModeloPerfilAgente::herdar);
  EXPECT_GT(p.criadoEm, 0);
}

TEST_F(Adocao, SubpastaViraProjetoEAbreUmaConversaComAsRegrasDaRaizEDela) {
  const auto agentes = encontrarEmApp();
  const auto* web = agenteChamado(agentes, "app/web");
  ASSERT_TRUE(web);
  base::rodar(agentes_encontrados::registrarDestinoEncontrado(*web));
  ASSERT_TRUE(Projetos::instance().porNome("app/web"));
  EXPECT_EQ(Projetos::instance().porNome("app/web")->caminho, raizApp.caminho + "/web");

  const PerfilAgente perfil = agentes_encontrados::perfilDoAgente(*web, conta);
  base::rodar(agentes_encontrados::usarPerfilEncontrado(perfil));
  EXPECT_EQ(passos, (std::vector<std::string>{"novoChat", "novaConversa:app/web", "gravar:c-1", "atualizar"}));
  ASSERT_TRUE(Projetos::instance().atual);
  EXPECT_EQ(Projetos::instance().atual->nome, "app/web");
  const Conversation& c = gravadas.at("c-1");
  EXPECT_EQ(c.title, "app/web");
  EXPECT_EQ(c.origem, "Agentes encontrados");
  EXPECT_TRUE(c.tituladaPorIa);
  EXPECT_EQ(c.providerId, "prov-a") << "the conversation's own model";
  EXPECT_NE(c.systemPrompt.find("## AGENTS.md"), std::string::npos);
  EXPECT_NE(c.systemPrompt.find("## web/CLAUDE.md"), std::string::npos);
  EXPECT_LT(c.systemPrompt.find("## AGENTS.md"), c.systemPrompt.find("## web/CLAUDE.md"));

  base::rodar(agentes_encontrados::usarPerfilEncontrado(perfil));
  EXPECT_EQ(gravadas.size(), 2u) << "a second conversation";
  EXPECT_EQ(perfisDescobertos().size(), 1u) << "but one profile";
}

TEST_F(Adocao, NomeDeOutroProjetoConhecidoFalhaAntesDeEscreverQualquerCoisa) {
  const auto agentes = encontrarEmApp();
  const auto* web = agenteChamado(agentes, "app/web");
  ASSERT_TRUE(web);
  Projeto outro;
  outro.nome = "app/web";
  outro.caminho = raiz + "/outro-web";
  outro.dono = Projetos::esteAparelho();
  base::rodar(Projetos::instance().registrarSemAbrir(outro));
  const auto recentesAntes = Projetos::instance().recentes.size();
  EXPECT_EQ(motivoDaAdocao(agentes_encontrados::registrarDestinoEncontrado(*web)), "nome_ambiguo");
  EXPECT_EQ(Projetos::instance().recentes.size(), recentesAntes);
  EXPECT_EQ(Projetos::instance().porNome("app/web")->caminho, outro.caminho);
}

TEST_F(Adocao, ServidorMcpLigadoNaConversaEDesligadoDepoisFalha) {
  ServidorMcp github;
  github.nome = "github";
  github.url = "https://mcp.exemplo.com/github";
  Mcp::instance().servidores = {github};
  const auto r = base::rodar(BuscaDeAgentes().buscar({}, {.mcp = true}));
  const auto* servidor = agenteChamado(r, "github");
  ASSERT_TRUE(servidor && !servidor->referencia);
  const PerfilAgente perfil = agentes_encontrados::perfilDoAgente(*servidor, conta);
  EXPECT_EQ(perfil.escopo, EscopoPerfilAgente::usuario);
  EXPECT_TRUE(perfil.ferramentasPermitidas);

  base::rodar(agentes_encontrados::usarPerfilEncontrado(perfil));
  EXPECT_EQ(passos, (std::vector<std::string>{"novoChat", "novaConversa:", "ligarMcp:" + github.slug() + "@c-1",
                                              "gravar:c-1", "atualizar"}));
  EXPECT_FALSE(Projetos::instance().atual);

  // A refusal for the conversation comes after it was made; it stays.
  passos.clear();
  recusaDoMcp = "Ative este servidor MCP em Habilidades antes de usá-lo.";
  EXPECT_EQ(motivoDaAdocao(agentes_encontrados::usarPerfilEncontrado(perfil)), "mcp");
  EXPECT_EQ(passos.back(), "ligarMcp:" + github.slug() + "@c-2");
  EXPECT_FALSE(gravadas.count("c-2"));

  passos.clear();
  Mcp::instance().servidores[0].ligado = false;
  EXPECT_EQ(motivoDaAdocao(agentes_encontrados::usarPerfilEncontrado(perfil)), "mcp");
  EXPECT_TRUE(passos.empty()) << "nothing starts for a server switched off";
}

TEST_F(Adocao, DestinoQueNaoServeFalhaAntesDoPrimeiroPasso) {
  const auto agentes = encontrarEmApp();
  const auto* app = agenteChamado(agentes, "app");
  ASSERT_TRUE(app);
  base::rodar(agentes_encontrados::registrarDestinoEncontrado(*app));
  const PerfilAgente base = agentes_encontrados::perfilDoAgente(*app, conta);

  Projeto vps;
  vps.nome = "vps";
  vps.onde = OndeMora::ssh;
  vps.host = "203.0.113.9";
  vps.usuario = "deploy";
  vps.caminho = "/srv/app";
  base::rodar(Projetos::instance().registrarSemAbrir(vps));

  struct Caso {
    const char* nome;
    std::function<void(PerfilAgente&)> mudar;
    const char* motivo;
  } casos[] = {
      {"de outra conta", [](PerfilAgente& p) { p.conta = "bia@exemplo.com"; }, "conta"},
      {"projeto que o registro não conhece",
       [](PerfilAgente& p) { p.destinoDescoberto["projeto_id"] = "local|?|nenhum"; }, "destino"},
      {"sem projeto nem servidor", [](PerfilAgente& p) { p.destinoDescoberto["projeto_id"] = ""; }, "destino"},
      {"outra identidade de perfil", [](PerfilAgente& p) { p.projetoId = "0000"; }, "destino"},
      {"servidor que não existe", [](PerfilAgente& p) { p.destinoDescoberto["mcp_slug"] = "sumiu"; }, "mcp"},
      {"SSH sem terminal conectado",
       [&](PerfilAgente& p) {
         p.destinoDescoberto["projeto_id"] = vps.identidadeEstavel();
         p.projetoId = identidadeEstavelPerfilProjeto(vps);
       },
       "ssh_desconectado"},
  };
  for (const auto& c : casos) {
    PerfilAgente p = base;
    c.mudar(p);
    passos.clear();
    EXPECT_EQ(motivoDaAdocao(agentes_encontrados::usarPerfilEncontrado(p)), c.motivo) << c.nome;
    EXPECT_TRUE(passos.empty()) << c.nome;
  }

  std::filesystem::remove_all(raizApp.caminho);
  EXPECT_EQ(motivoDaAdocao(agentes_encontrados::usarPerfilEncontrado(base)), "destino") << "the folder is gone";
  EXPECT_TRUE(perfisDescobertos().empty());
}

TEST_F(Adocao, ModeloFixoUsaOProvedorDoPerfilOuFalha) {
  const auto agentes = encontrarEmApp();
  const auto* app = agenteChamado(agentes, "app");
  ASSERT_TRUE(app);
  base::rodar(agentes_encontrados::registrarDestinoEncontrado(*app));
  PerfilAgente p = agentes_encontrados::perfilDoAgente(*app, conta);
  p.modoModelo = ModeloPerfilAgente::fixo;
  p.provedorId = "prov-b";
  p.modelo = "modelo-b";
  EXPECT_EQ(motivoDaAdocao(agentes_encontrados::usarPerfilEncontrado(p)), "provedor");
  EXPECT_TRUE(gravadas.empty());

  provedores.insert("prov-b");
  base::rodar(agentes_encontrados::usarPerfilEncontrado(p));
  ASSERT_EQ(gravadas.size(), 1u);
  EXPECT_EQ(gravadas.begin()->second.providerId, "prov-b");
  EXPECT_EQ(gravadas.begin()->second.model, "modelo-b");
}

// The account changing at any step ends the adoption at the next check,
// leaving what was done and writing nothing after.
TEST_F(Adocao, ContaQueMudaEntreOsPassosParaNaProximaConferencia) {
  const auto agentes = encontrarEmApp();
  const auto* app = agenteChamado(agentes, "app");
  ASSERT_TRUE(app);
  base::rodar(agentes_encontrados::registrarDestinoEncontrado(*app));
  const PerfilAgente perfil = agentes_encontrados::perfilDoAgente(*app, conta);

  struct Caso {
    const char* passo;
    std::function<void()> mudar;
    std::vector<std::string> feitos;
  } casos[] = {
      {"novoChat", [this] { idConta.reset(); }, {"novoChat"}},
      {"novaConversa:app", [this] { conta = "bia@exemplo.com"; }, {"novoChat", "novaConversa:app"}},
      {"gravar:c-2", [this] { idConta = "u-outra"; }, {"novoChat", "novaConversa:app", "gravar:c-2"}},
  };
  for (const auto& c : casos) {
    conta = "ana@exemplo.com";
    idConta = "u-ana";
    passos.clear();
    antesDoPasso = [&](const std::string& nome) {
      if (nome == c.passo) c.mudar();
    };
    EXPECT_EQ(motivoDaAdocao(agentes_encontrados::usarPerfilEncontrado(perfil)), "conta") << c.passo;
    antesDoPasso = nullptr;
    EXPECT_EQ(passos, c.feitos) << c.passo;
  }
  EXPECT_TRUE(perfisDescobertos().empty()) << "no profile saved after a change";
}

} // namespace
} // namespace zerezi
