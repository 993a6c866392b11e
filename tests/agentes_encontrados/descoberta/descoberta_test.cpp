// The walk over real trees: inherited rules, Cursor rules, definitions, MCP
// names, folders never entered and the limits that make a result partial.
#include <gtest/gtest.h>

#include <algorithm>

#include "agentes_encontrados/descoberta.hpp"
#include "agentes_encontrados/leitores.hpp"
#include "tests/agentes_encontrados/descoberta/apoio_da_descoberta.hpp"

namespace zerezi {
namespace {

using teste::gravar;
namespace fs = std::filesystem;

class Descoberta : public teste::ArvoreTeste {
protected:
  Projeto projeto() {
    Projeto p;
    p.nome = "loja";
    p.caminho = raiz;
    return p;
  }
  ResultadoDescoberta buscar(bool mcp = true, OpcoesDaDescoberta opcoes = {}, std::function<bool()> continuar = {}) {
    DescobertaDeAgentes d(std::make_shared<LeitorLocalDeAgentes>(raiz), projeto(), mcp, std::move(continuar), opcoes);
    return base::rodar(d.buscar());
  }
  static const AgenteEncontrado* chamado(const ResultadoDescoberta& r, const std::string& nome) {
    auto it = std::find_if(r.agentes.begin(), r.agentes.end(), [&](auto& a) { return a.nome == nome; });
    return it == r.agentes.end() ? nullptr : &*it;
  }
  static std::vector<std::string> caminhos(const AgenteEncontrado& a) {
    std::vector<std::string> r;
    for (const auto& f : a.fontes) r.push_back(f.caminho);
    return r;
  }
};

TEST_F(Descoberta, RegrasHerdadasPorProfundidade) {
  gravar(raiz + "/AGENTS.md", "# Raiz\nResponda em português.\n");
  gravar(raiz + "/app/CLAUDE.md", "Use testes. senha = abc\n");
  gravar(raiz + "/app/api/v1/GEMINI.md", "nível 3\n");
  gravar(raiz + "/app/api/v1/fundo/AGENTS.md", "nunca lido\n");
  gravar(raiz + "/so_herda/x.txt", "");
  gravar(raiz + "/vazio/AGENTS.md", " \n\t");
  const auto r = buscar();
  EXPECT_FALSE(r.parcial);
  EXPECT_EQ(r.erros, 0);
  ASSERT_EQ(r.agentes.size(), 3u);
  const auto* app = chamado(r, "loja/app");
  ASSERT_TRUE(app);
  EXPECT_EQ(caminhos(*app), (std::vector<std::string>{"AGENTS.md", "app/CLAUDE.md"}));
  EXPECT_EQ(app->fontes[1].texto, "Use testes. senha = [SEGREDO OCULTADO]\n");
  EXPECT_EQ(app->projeto->caminho, raiz + "/app");
  EXPECT_EQ(app->origem, "PC");
  const auto* fundo = chamado(r, "loja/app/api/v1");
  ASSERT_TRUE(fundo) << "the third level is read, the fourth never";
  EXPECT_EQ(caminhos(*fundo), (std::vector<std::string>{"AGENTS.md", "app/CLAUDE.md", "app/api/v1/GEMINI.md"}));
  const auto* raizA = chamado(r, "loja");
  ASSERT_TRUE(raizA);
  EXPECT_EQ(raizA->regras(), "## AGENTS.md\n# Raiz\nResponda em português.\n");
  EXPECT_EQ(raizA->resumo(), "Raiz Responda em português.");
}

TEST_F(Descoberta, SoUmaRegraDoCursor) {
  gravar(raiz + "/.cursor/rules/estilo.mdc", "---\ndescription: x\n---\n- Prefira funções puras\n");
  gravar(raiz + "/.cursor/rules/notas.txt", "não");
  const auto r = buscar();
  ASSERT_EQ(r.agentes.size(), 1u);
  EXPECT_EQ(r.agentes[0].nome, "loja");
  EXPECT_EQ(r.agentes[0].regras(), "## .cursor/rules/estilo.mdc\n---\ndescription: x\n---\n- Prefira funções puras\n");
  EXPECT_EQ(r.agentes[0].resumo(), "Prefira funções puras");
}

TEST_F(Descoberta, PastasPuladasNuncaSaoLidas) {
  for (const char* p : {"node_modules", ".git", ".oculta", "build", "vendor", "Library"})
    gravar(raiz + "/" + p + "/AGENTS.md", "x");
  EXPECT_TRUE(buscar().agentes.empty());
}

TEST_F(Descoberta, DefinicoesDeAgentesEHabilidades) {
  gravar(raiz + "/AGENTS.md", "base\n");
  gravar(raiz + "/.claude/agents/rev.md", "---\nname: Revisor\ntools: Read, Grep\n---\nRevise.\n");
  gravar(raiz + "/.claude/agents/barra.md", "---\nname: a/b\n---\nx\n");
  gravar(raiz + "/.claude/agents/longo.md", "---\nname: " + std::string(101, 'n') + "\n---\nx\n");
  gravar(raiz + "/.claude/skills/testes/SKILL.md", "Rode os testes.\n");
  gravar(raiz + "/.claude/skills/solto.md", "recusado\n");
  gravar(raiz + "/.codex/skills/vazia/SKILL.md", "  \n");
  const auto r = buscar();
  std::vector<std::string> nomes;
  for (const auto& a : r.agentes) nomes.push_back(a.nome);
  std::sort(nomes.begin(), nomes.end());
  EXPECT_EQ(nomes, (std::vector<std::string>{"Revisor", "barra", "loja", "longo", "testes"}));
  EXPECT_EQ(r.erros, 1) << "the loose file in skills is refused";
  const auto* rev = chamado(r, "Revisor");
  ASSERT_TRUE(rev);
  EXPECT_EQ(rev->ferramentas, (std::vector<std::string>{"Read", "Grep"}));
  EXPECT_EQ(caminhos(*rev), (std::vector<std::string>{"AGENTS.md", ".claude/agents/rev.md"}));
  EXPECT_EQ(caminhos(*chamado(r, "testes")), (std::vector<std::string>{"AGENTS.md", ".claude/skills/testes/SKILL.md"}));
  EXPECT_EQ(caminhos(*chamado(r, "loja")), (std::vector<std::string>{"AGENTS.md"})) << "definitions stay out of S";
}

TEST_F(Descoberta, NomesMcpDosArquivosDeConfiguracao) {
  gravar(raiz + "/.mcp.json", R"({"mcpServers":{"github":{"env":{"TOKEN":"ghp_x"}},"a/b":{}}})");
  gravar(raiz + "/.codex/config.toml", "[mcp_servers.docs]\n[mcp_servers.\"meu servidor\"]\n");
  gravar(raiz + "/.vscode/mcp.json", "{ não é json");
  auto r = buscar();
  EXPECT_EQ(r.erros, 0);
  ASSERT_EQ(r.agentes.size(), 3u);
  const auto* gh = chamado(r, "github");
  ASSERT_TRUE(gh);
  EXPECT_EQ(gh->origem, "MCP");
  EXPECT_TRUE(gh->referencia);
  EXPECT_FALSE(gh->projeto);
  EXPECT_EQ(gh->caminhoConfig, raiz + "/.mcp.json");
  EXPECT_TRUE(chamado(r, "meu servidor"));
  EXPECT_TRUE(buscar(false).agentes.empty());
}

TEST_F(Descoberta, ModoPessoalSoNaRaizSemOsArquivosDoProjeto) {
  gravar(raiz + "/AGENTS.md", "do projeto\n");
  gravar(raiz + "/.claude/CLAUDE.md", "pessoal\n");
  gravar(raiz + "/.claude.json", R"({"projects":{"/p":{"mcpServers":{"pessoal":{}}}}})");
  gravar(raiz + "/sub/AGENTS.md", "x\n");
  const auto r = buscar(true, {.somentePessoal = true});
  ASSERT_EQ(r.agentes.size(), 2u);
  EXPECT_EQ(caminhos(*chamado(r, "loja")), (std::vector<std::string>{".claude/CLAUDE.md"}));
  EXPECT_TRUE(chamado(r, "pessoal"));
}

TEST_F(Descoberta, LinksContamErroMesmoAoLadoDeArquivosLidos) {
  gravar(raiz + "/AGENTS.md", "x\n");
  gravar(raiz + "-fora/CLAUDE.md", "de fora\n");
  gravar(raiz + "-fora/sub/AGENTS.md", "de fora\n");
  fs::create_symlink(raiz + "-fora/CLAUDE.md", raiz + "/CLAUDE.md");
  fs::create_symlink(raiz + "-fora/sub", raiz + "/sub");
  const auto r = buscar();
  fs::remove_all(raiz + "-fora");
  ASSERT_EQ(r.agentes.size(), 1u);
  EXPECT_EQ(caminhos(r.agentes[0]), (std::vector<std::string>{"AGENTS.md"}));
  EXPECT_EQ(r.erros, 1) << "the linked CLAUDE.md is refused, the linked folder never listed";
}

TEST_F(Descoberta, IdsEstaveisPorArvore) {
  gravar(raiz + "/AGENTS.md", "x\n");
  const auto a = buscar(), b = buscar();
  ASSERT_EQ(a.agentes.size(), 1u);
  EXPECT_EQ(a.agentes[0].id, b.agentes[0].id);
  EXPECT_EQ(a.agentes[0].id.size(), 24u);
  EXPECT_EQ(a.agentes[0].id, idDeAgente(projeto().identidadeEstavel(), "/regras"));
  EXPECT_NE(idDeAgente("um", "/regras"), idDeAgente("outro", "/regras"));
  EXPECT_EQ(idDeAgente("a", "b").find_first_not_of("0123456789abcdef"), std::string::npos);
}

TEST_F(Descoberta, LimitesDeixamOResultadoParcial) {
  // 161 folders with a rule each: the 161st file is never read.
  for (int i = 0; i < 170; ++i) gravar(raiz + "/p" + std::to_string(i) + "/AGENTS.md", "x\n");
  auto r = buscar(false);
  EXPECT_TRUE(r.parcial);
  EXPECT_LE(r.agentes.size(), 160u);
  fs::remove_all(raiz);
  fs::create_directories(raiz);
  // The file that would bring the total past 1 MiB.
  for (int i = 0; i < 17; ++i) gravar(raiz + "/p" + std::to_string(i) + "/AGENTS.md", std::string(65000, 'a'));
  r = buscar(false);
  EXPECT_TRUE(r.parcial);
  EXPECT_EQ(r.agentes.size(), 16u);
  fs::remove_all(raiz);
  // Each folder takes five listings: the 501st is never made.
  for (int i = 0; i < 110; ++i) gravar(raiz + "/q" + std::to_string(i) + "/AGENTS.md", "x\n");
  r = buscar(false);
  EXPECT_TRUE(r.parcial);
  // The root and 99 folders take 500; the 100th still keeps the rule it read first.
  EXPECT_EQ(r.agentes.size(), 100u);
}

TEST_F(Descoberta, ParadaPeloDonoDaVarredura) {
  gravar(raiz + "/AGENTS.md", "x\n");
  const auto r = buscar(true, {}, [] { return false; });
  EXPECT_TRUE(r.parcial);
  EXPECT_TRUE(r.agentes.empty());
}

TEST(RegrasDoAgente, CortadasEm60000Caracteres) {
  AgenteEncontrado a;
  a.fontes = {{"AGENTS.md", std::string(70000, 'x')}};
  const auto r = a.regras();
  EXPECT_EQ(r.size(), 60000u + std::string("\n\n[… regras cortadas no limite]").size());
  EXPECT_TRUE(r.ends_with("\n\n[… regras cortadas no limite]"));
}

} // namespace
} // namespace zerezi
