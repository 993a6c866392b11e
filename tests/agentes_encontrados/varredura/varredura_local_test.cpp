// The scan over folders of this computer and the servers configured in the
// application: which projects it reads, what it counts as errors, how it
// merges MCP names, and how a cancel or another account empties the answer.
#include <gtest/gtest.h>
#include <glib.h>

#include <string>
#include <vector>

#include "tests/agentes_encontrados/varredura/apoio_da_varredura.hpp"

namespace zerezi {
namespace {

using teste::agenteChamado;
using teste::escreverArquivo;
using teste::nomesDe;

class VarreduraLocal : public teste::VarreduraTeste {};

TEST(ServicosEncontrados, SoLinhasDeServicoQueNomeiamUmAgente) {
  struct Caso {
    const char* linha;
    bool entra;
  } casos[] = {
      {"systemd claude-runner.service", true},
      {"docker Codex_Worker", true},
      {"systemd zerezi-agente@1.service", true},
      {"docker gemini.cli", true},
      {"systemd nginx.service", false},
      {"cron claude-noturno", false},        // only systemd and docker lines
      {"systemd  claude.service", false},    // two spaces
      {"docker claude;rm -rf", false},       // characters outside the name
      {"systemd claude runner", false},      // a space inside the name
      {"docker ", false},
  };
  for (const auto& c : casos) {
    const auto r = servicosEncontrados(std::string(c.linha) + "\n", "host-a");
    ASSERT_EQ(r.size(), c.entra ? 1u : 0u) << c.linha;
    if (!c.entra) continue;
    EXPECT_EQ(r[0].nome, c.linha);
    EXPECT_EQ(r[0].id, idDeAgente("host-a", c.linha));
    EXPECT_EQ(r[0].origem, "VPS");
    EXPECT_TRUE(r[0].referencia);
    EXPECT_FALSE(r[0].projeto);
    EXPECT_TRUE(r[0].fontes.empty());
  }
  const std::string longo = "docker agent" + std::string(96, 'x');
  EXPECT_TRUE(servicosEncontrados(longo, "h").empty()) << "more than 100 name characters";
  EXPECT_EQ(servicosEncontrados(longo.substr(0, longo.size() - 1), "h").size(), 1u) << "100 are enough";
}

TEST(ServicosEncontrados, LeSoAsPrimeiras200Linhas) {
  std::string saida;
  for (int i = 0; i < 199; ++i) saida += "systemd outro" + std::to_string(i) + ".service\n";
  saida += "docker agente-200\ndocker agente-201\n";
  const auto r = servicosEncontrados(saida, "h");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].nome, "docker agente-200");
}

TEST_F(VarreduraLocal, OitoProjetosNoMaximoEAMaisDeixaParcial) {
  std::vector<Projeto> projetos;
  for (int i = 1; i <= 9; ++i) projetos.push_back(projetoLocal("p" + std::to_string(i)));
  BuscaDeAgentes busca;
  const auto r = base::rodar(busca.buscar(projetos, {.mcp = false}));
  EXPECT_EQ(nomesDe(r), (std::vector<std::string>{"p1", "p2", "p3", "p4", "p5", "p6", "p7", "p8"}));
  EXPECT_TRUE(r.parcial);
  EXPECT_EQ(r.erros, 0);

  projetos.pop_back();
  const auto oito = base::rodar(BuscaDeAgentes().buscar(projetos, {.mcp = false}));
  EXPECT_FALSE(oito.parcial);
}

TEST_F(VarreduraLocal, ProjetoInalcancavelContaUmErroEOsOutrosSeguem) {
  Projeto rede;
  rede.nome = "pasta da rede";
  rede.onde = OndeMora::rede;
  rede.caminho = "/compartilhada";
  Projeto semTerminal;
  semTerminal.nome = "vps";
  semTerminal.onde = OndeMora::ssh;
  semTerminal.host = "203.0.113.9";
  semTerminal.usuario = "deploy";
  semTerminal.caminho = "/srv/app";
  Projeto deOutroAparelho = projetoLocal("alheio");
  deOutroAparelho.dono = "outro-aparelho-que-nao-este";

  const auto r = base::rodar(
      BuscaDeAgentes().buscar({rede, projetoLocal("antes"), semTerminal, deOutroAparelho, projetoLocal("depois")},
                              {.mcp = false}));
  EXPECT_EQ(nomesDe(r), (std::vector<std::string>{"antes", "depois"}));
  EXPECT_EQ(r.erros, 3);
  EXPECT_FALSE(r.parcial);
}

TEST_F(VarreduraLocal, OMesmoProjetoDuasVezesDaCadaEntradaUmaVez) {
  Projeto p = projetoLocal("loja");
  escreverArquivo(p.caminho + "/.claude/agents/revisor.md", "---\nname: Revisor\ntools: Read, Grep\n---\nRevise.\n");
  const auto uma = base::rodar(BuscaDeAgentes().buscar({p}, {.mcp = false}));
  const auto duas = base::rodar(BuscaDeAgentes().buscar({p, p}, {.mcp = false}));
  ASSERT_EQ(uma.agentes.size(), 2u);
  ASSERT_EQ(duas.agentes.size(), uma.agentes.size());
  for (std::size_t i = 0; i < uma.agentes.size(); ++i) EXPECT_EQ(duas.agentes[i].id, uma.agentes[i].id);
}

TEST_F(VarreduraLocal, ServidorConfiguradoSubstituiONomeDoArquivoEMcpDesligadoTiraTodos) {
  Projeto p = projetoLocal("site");
  escreverArquivo(p.caminho + "/.mcp.json", R"({"mcpServers": {"github": {"command": "x"}, "busca": {}}})");
  ServidorMcp github;
  github.nome = "github";
  github.url = "https://mcp.exemplo.com/github";
  ServidorMcp desligado;
  desligado.nome = "planilhas";
  desligado.url = "https://mcp.exemplo.com/planilhas";
  desligado.ligado = false;
  ServidorMcp referencia;
  referencia.nome = "do notebook";
  referencia.referenciaLocal = true;
  Mcp::instance().servidores = {github, desligado, referencia};

  const auto r = base::rodar(BuscaDeAgentes().buscar({p}, {.mcp = true}));
  EXPECT_EQ(nomesDe(r), (std::vector<std::string>{"site", "busca", "github", "planilhas", "do notebook"}));
  const auto* doArquivo = agenteChamado(r, "busca");
  ASSERT_TRUE(doArquivo);
  EXPECT_TRUE(doArquivo->referencia);
  EXPECT_EQ(doArquivo->caminhoConfig, p.caminho + "/.mcp.json");
  const auto* configurado = agenteChamado(r, "github");
  ASSERT_TRUE(configurado);
  EXPECT_EQ(configurado->id, idDeAgente("mcp", github.slug()));
  EXPECT_EQ(configurado->mcpSlug, github.slug());
  EXPECT_FALSE(configurado->referencia);
  EXPECT_TRUE(configurado->caminhoConfig.empty());
  EXPECT_TRUE(agenteChamado(r, "planilhas")->referencia) << "switched off";
  EXPECT_TRUE(agenteChamado(r, "do notebook")->referencia) << "a local reference";

  const auto semMcp = base::rodar(BuscaDeAgentes().buscar({p}, {.mcp = false}));
  EXPECT_EQ(nomesDe(semMcp), (std::vector<std::string>{"site"}));
}

TEST_F(VarreduraLocal, ConfiguracaoPessoalDaPastaDeCasa) {
  const std::string casa = raiz + "/casa";
  escreverArquivo(casa + "/.claude/CLAUDE.md", "Sempre rode os testes.\n");
  escreverArquivo(casa + "/AGENTS.md", "Fora do conjunto pessoal.\n");
  const char* antes = g_getenv("HOME");
  const std::string casaAntes = antes ? antes : "";
  g_setenv("HOME", casa.c_str(), TRUE);
  const auto r = base::rodar(BuscaDeAgentes().buscar({}, {.mcp = false, .pessoais = true}));
  g_setenv("HOME", casaAntes.c_str(), TRUE);
  ASSERT_EQ(nomesDe(r), (std::vector<std::string>{"~"}));
  ASSERT_EQ(r.agentes[0].fontes.size(), 1u);
  EXPECT_EQ(r.agentes[0].fontes[0].caminho, ".claude/CLAUDE.md");
  EXPECT_EQ(r.agentes[0].origem, "PC");
}

// Whenever the account changes or the scan is cancelled, nothing of what was
// read before is answered.
TEST_F(VarreduraLocal, OutraContaOuCancelarNoMeioDaBuscaDaVazioEParcial) {
  std::vector<Projeto> projetos;
  for (int i = 1; i <= 4; ++i) projetos.push_back(projetoLocal("q" + std::to_string(i)));
  const auto inteira = base::rodar(BuscaDeAgentes().buscar(projetos, {.mcp = false}));
  ASSERT_EQ(inteira.agentes.size(), 4u);
  const int looks = olhadas;
  ASSERT_GT(looks, 4);

  struct Caso {
    const char* nome;
    std::function<void(BuscaDeAgentes&)> mudar;
  } casos[] = {
      {"outra conta", [this](BuscaDeAgentes&) { conta = "bia@exemplo.com"; }},
      {"saiu da conta", [this](BuscaDeAgentes&) { idConta.reset(); }},
      {"cancelada", [](BuscaDeAgentes& b) { b.cancelar(); }},
  };
  for (auto& c : casos) {
    conta = "ana@exemplo.com";
    idConta = "u-ana";
    olhadas = 0;
    BuscaDeAgentes busca;
    aoOlhar = [&, meio = looks / 2](int n) {
      if (n == meio) c.mudar(busca);
    };
    const auto r = base::rodar(busca.buscar(projetos, {.mcp = false}));
    aoOlhar = nullptr;
    EXPECT_TRUE(r.agentes.empty()) << c.nome;
    EXPECT_TRUE(r.parcial) << c.nome;
    EXPECT_EQ(r.erros, 0) << c.nome;
  }
}

TEST_F(VarreduraLocal, CanceladaUmaVezTodaBuscaSeguinteDaVazia) {
  BuscaDeAgentes busca;
  busca.cancelar();
  const auto r = base::rodar(busca.buscar({projetoLocal("x")}, {.mcp = false}));
  EXPECT_TRUE(r.agentes.empty());
  EXPECT_TRUE(r.parcial);
}

} // namespace
} // namespace zerezi
