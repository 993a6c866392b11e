// The scan of an SSH project over the terminal's own connection to a real
// OpenSSH server on loopback: the project's tree and the login's personal
// set through its SFTP channel, and the services listing run as one command
// with stub systemctl and docker first on the remote PATH. The host's
// /etc/cron.d and /opt come from an SFTP server in memory, not this machine.
#include <gtest/gtest.h>
#include <glib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/projetos/cache_sftp_da_conversa.hpp"
#include "core/terminal/chaves_conhecidas.hpp"
#include "core/terminal/cliente_libssh.hpp"
#include "core/terminal/terminal.hpp"
#include "tests/agentes_encontrados/varredura/apoio_da_varredura.hpp"
#include "tests/comum/projeto_no_servidor_ssh.hpp"
#include "tests/comum/servidor_ssh_de_teste.hpp"
#include "tests/fakes/sftp_em_memoria.hpp"

namespace zerezi {
namespace {

using teste::agenteChamado;
using teste::escreverArquivo;
using teste::nomesDe;

constexpr const char* kConversa = "conversa-da-varredura";

// The in-memory host, handed out as the channel of each opening; its calls
// can play a dropped connection or another account.
class HostDaVarredura : public teste::SftpEmMemoria {
public:
  std::function<void(const std::string&)> aoListar;
  base::Tarefa<std::vector<EntradaSftp>> listar(std::string caminho) override {
    if (aoListar) aoListar(caminho);
    auto lista = teste::SftpEmMemoria::listar(caminho);
    co_return co_await std::move(lista);
  }
  base::Tarefa<std::string> absoluto(std::string caminho) override {
    co_return caminho == "." ? casa : caminho;
  }
  std::string casa = "/home/deploy";
};

class CanalDaVarredura : public ClienteSftp {
public:
  explicit CanalDaVarredura(std::shared_ptr<HostDaVarredura> h) : h_(std::move(h)) {}
  base::Tarefa<AtributosSftp> atributosSemSeguir(std::string c) override { return h_->atributosSemSeguir(c); }
  base::Tarefa<std::vector<std::uint8_t>> ler(std::string c, std::size_t m) override { return h_->ler(c, m); }
  base::Tarefa<std::vector<EntradaSftp>> listar(std::string c) override { return h_->listar(c); }
  base::Tarefa<void> gravar(std::string c, std::vector<std::uint8_t> b, std::optional<int> m) override {
    return h_->gravar(c, std::move(b), m);
  }
  base::Tarefa<void> remover(std::string c) override { return h_->remover(c); }
  base::Tarefa<std::string> absoluto(std::string c) override { return h_->absoluto(c); }
  void fechar() override { ++fechados; }
  static inline int fechados = 0;

private:
  std::shared_ptr<HostDaVarredura> h_;
};

class VarreduraSsh : public teste::VarreduraTeste {
protected:
  void SetUp() override {
    if (auto porque = teste::ServidorSshDeTeste::indisponivel()) GTEST_SKIP() << *porque;
    VarreduraTeste::SetUp();
    g_setenv("SHELL", "/bin/sh", TRUE);
    base::rodar(Permissoes::instance().definir(Capacidade::terminalSsh, Permissao::permitir));
    servidor = std::make_unique<teste::ServidorSshDeTeste>();
    // The stubs answer as the real tools do with the options the script uses.
    const std::string stubs = servidor->pasta() + "/stubs";
    // Written close-on-exec and renamed into place: a process another thread
    // starts meanwhile must not keep a writer open on a stub, or running it
    // fails ("Text file busy") and the script's silenced error hides it.
    std::filesystem::create_directories(stubs);
    auto escreverExecutavel = [](const std::string& caminho, const std::string& texto) {
      ASSERT_TRUE(g_file_set_contents_full(caminho.c_str(), texto.data(), static_cast<gssize>(texto.size()),
                                           G_FILE_SET_CONTENTS_CONSISTENT, 0700, nullptr));
    };
    escreverExecutavel(stubs + "/systemctl",
                       "#!/bin/sh\necho 'claude-runner.service loaded active running Claude'\n"
                       "echo 'nginx.service loaded active running web'\n");
    escreverExecutavel(stubs + "/docker", "#!/bin/sh\necho 'docker codex-worker'\necho 'docker postgres'\n");
    servidor->definirAmbiente({"HOME=" + servidor->casa(), "PATH=" + stubs + ":/usr/bin:/bin"});
    instalarClienteLibssh();
    ChavesConhecidas::instance().carregar(std::nullopt);
    perguntaDeIdentidade() = [](DesafioDeIdentidade) -> base::Tarefa<bool> { co_return true; };
    const std::string chave = servidor->novaChave("ed25519");
    remota = servidor->casa() + "/remoto";
    escreverArquivo(remota + "/AGENTS.md", "# Regras do servidor\n");
    projeto = teste::projetoNoServidorSsh(*servidor, "remoto", chave, remota);
    terminal = &Terminais::instance().de(kConversa);
    base::rodar(terminal->conectar(Servidor{"loopback", "127.0.0.1", servidor->porta(), servidor->usuario(), chave}));
    ASSERT_TRUE(terminal->conectado());

    host = std::make_shared<HostDaVarredura>();
    auto texto = [](const std::string& s) { return std::vector<std::uint8_t>(s.begin(), s.end()); };
    host->arquivos[remota + "/AGENTS.md"] = {texto("# Regras do servidor\n")};
    host->arquivos["/etc/cron.d/claude-noturno"] = {texto("0 3 * * * root /opt/x\n")};
    host->arquivos["/etc/cron.d/logrotate"] = {texto("0 4 * * * root logrotate\n")};
    host->arquivos["/etc/cron.d/nome com ; ponto-e-virgula agent"] = {texto("x\n")};
    host->arquivos["/opt/zerezi/agents/revisor.md"] = {texto("revise\n")};
    host->pastas.insert("/opt/zerezi/agents/planejador");
    host->pastas.insert("/opt/semagentes/bin");
    CanalDaVarredura::fechados = 0;
  }
  void TearDown() override {
    if (!servidor) return;
    perguntaDeIdentidade() = nullptr;
    base::rodar(Terminais::instance().fecharTodos());
    Terminal::definirAbridor(nullptr);
    servidor.reset();
    VarreduraTeste::TearDown();
  }
  BuscaDeAgentes::AbrirSftp abrirNaMemoria() {
    return [h = host](ClienteSsh&) -> base::Tarefa<std::unique_ptr<ClienteSftp>> {
      co_return std::make_unique<CanalDaVarredura>(h);
    };
  }

  std::unique_ptr<teste::ServidorSshDeTeste> servidor;
  Terminal* terminal = nullptr;
  std::string remota;
  Projeto projeto;
  std::shared_ptr<HostDaVarredura> host;
};

TEST_F(VarreduraSsh, ArvorePeloCanalSftpDoTerminal) {
  escreverArquivo(remota + "/.claude/agents/deploy.md", "---\nname: Deploy\n---\nPublique com cuidado.\n");
  const auto r = base::rodar(BuscaDeAgentes().buscar({projeto}, {.mcp = false}));
  EXPECT_EQ(r.erros, 0);
  EXPECT_FALSE(r.parcial);
  ASSERT_EQ(nomesDe(r), (std::vector<std::string>{"remoto", "Deploy"}));
  EXPECT_EQ(r.agentes[0].origem, "VPS");
  EXPECT_TRUE(terminal->conectado()) << "the terminal's connection stays open";
}

TEST_F(VarreduraSsh, ConjuntoPessoalNaCasaDaConexao) {
  auto texto = [](const std::string& s) { return std::vector<std::uint8_t>(s.begin(), s.end()); };
  host->arquivos["/home/deploy/.claude/CLAUDE.md"] = {texto("Use pnpm.\n")};
  host->arquivos["/home/deploy/AGENTS.md"] = {texto("Fora do conjunto pessoal.\n")};
  const auto r = base::rodar(BuscaDeAgentes(abrirNaMemoria()).buscar({projeto}, {.mcp = false, .pessoais = true}));
  EXPECT_EQ(r.erros, 0);
  ASSERT_EQ(nomesDe(r), (std::vector<std::string>{"remoto", "remoto/~"}));
  const auto* pessoal = agenteChamado(r, "remoto/~");
  ASSERT_TRUE(pessoal && pessoal->projeto);
  EXPECT_EQ(pessoal->origem, "VPS");
  EXPECT_EQ(pessoal->projeto->caminho, "/home/deploy");
  EXPECT_EQ(pessoal->projeto->host, projeto.host);
  EXPECT_EQ(pessoal->projeto->usuario, projeto.usuario);
  EXPECT_EQ(pessoal->projeto->porta, projeto.porta);
  ASSERT_EQ(pessoal->fontes.size(), 1u);
  EXPECT_EQ(pessoal->fontes[0].caminho, ".claude/CLAUDE.md");
  EXPECT_EQ(CanalDaVarredura::fechados, 1) << "one channel serves both trees";
}

TEST_F(VarreduraSsh, ServicosContaineresCronEOptSoPeloNome) {
  const auto r = base::rodar(BuscaDeAgentes(abrirNaMemoria()).buscar({projeto}, {.mcp = false, .servicos = true}));
  EXPECT_EQ(r.erros, 0);
  EXPECT_EQ(nomesDe(r), (std::vector<std::string>{"remoto", "systemd claude-runner.service", "docker codex-worker",
                                                  "cron claude-noturno", "/opt/zerezi/agents/revisor.md",
                                                  "/opt/zerezi/agents/planejador"}));
  const std::string identidade = projeto.identidadeEstavel();
  const auto* cron = agenteChamado(r, "cron claude-noturno");
  ASSERT_TRUE(cron);
  EXPECT_EQ(cron->id, idDeAgente(identidade, "/etc/cron.d/claude-noturno"));
  EXPECT_TRUE(cron->referencia);
  const auto* opt = agenteChamado(r, "/opt/zerezi/agents/revisor.md");
  ASSERT_TRUE(opt);
  EXPECT_EQ(opt->id, idDeAgente(identidade, "/opt/zerezi/agents/revisor.md"));
  EXPECT_EQ(CanalDaVarredura::fechados, 1) << "the scan closes its own channel";
  EXPECT_TRUE(terminal->conectado());
}

TEST_F(VarreduraSsh, TerminalSshNegadoNaoRodaOScript) {
  base::rodar(Permissoes::instance().definir(Capacidade::terminalSsh, Permissao::negar));
  const auto r = base::rodar(BuscaDeAgentes(abrirNaMemoria()).buscar({projeto}, {.mcp = false, .servicos = true}));
  EXPECT_EQ(nomesDe(r), (std::vector<std::string>{"remoto"}));
  EXPECT_EQ(r.erros, 1);
  EXPECT_EQ(CanalDaVarredura::fechados, 1);
}

TEST_F(VarreduraSsh, TerminalQueCaiNoMeioGuardaOQueJaLeuEContaUmErro) {
  Projeto local = projetoLocal("local");
  bool caiu = false;
  // The tree is read from memory; the connection drops before the services
  // listing runs on it.
  host->aoListar = [&](const std::string& caminho) {
    if (!caiu && caminho.rfind(remota, 0) == 0) {
      caiu = true;
      servidor->parar();
    }
  };
  const auto r =
      base::rodar(BuscaDeAgentes(abrirNaMemoria()).buscar({projeto, local}, {.mcp = false, .servicos = true}));
  EXPECT_EQ(nomesDe(r), (std::vector<std::string>{"remoto", "local"}));
  EXPECT_EQ(r.erros, 1);
  EXPECT_EQ(CanalDaVarredura::fechados, 1);
}

TEST_F(VarreduraSsh, SemTerminalConectadoOProjetoSshFalhaSozinho) {
  base::rodar(Terminais::instance().fecharTodos());
  const auto r = base::rodar(BuscaDeAgentes(abrirNaMemoria()).buscar({projeto, projetoLocal("local")}, {.mcp = false}));
  EXPECT_EQ(nomesDe(r), (std::vector<std::string>{"local"}));
  EXPECT_EQ(r.erros, 1);
  EXPECT_EQ(CanalDaVarredura::fechados, 0) << "no channel was opened";
}

TEST_F(VarreduraSsh, OutraContaDuranteALeituraDoHostDaVazio) {
  host->aoListar = [this](const std::string&) { conta = "bia@exemplo.com"; };
  const auto r = base::rodar(BuscaDeAgentes(abrirNaMemoria()).buscar({projeto}, {.mcp = false, .servicos = true}));
  EXPECT_TRUE(r.agentes.empty());
  EXPECT_TRUE(r.parcial);
  EXPECT_EQ(CanalDaVarredura::fechados, 1);
}

} // namespace
} // namespace zerezi
