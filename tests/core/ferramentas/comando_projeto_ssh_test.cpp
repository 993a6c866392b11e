// The project command runner stopping what it runs: the cap cuts a stream
// that never ends, the time limit stops a command that never ends, and the
// input reaches git — in a local folder and on an OpenSSH server of the
// test's own; the bounded read over that server's SFTP.
#include <glib.h>
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "core/projetos/cache_sftp_da_conversa.hpp"
#include "core/projetos/cliente_sftp.hpp"
#include "core/terminal/cliente_libssh.hpp"
#include "core/terminal/comando_projeto.hpp"
#include "core/terminal/terminal.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/comum/laco.hpp"
#include "tests/comum/servidor_ssh_de_teste.hpp"
#include "tests/core/governanca/fixture.hpp"

namespace zerezi {
namespace {

namespace fs = std::filesystem;

std::string codigoDa(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

// Gone, or a zombie waiting for whoever inherited it.
bool processoAcabou(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string linha;
  if (!std::getline(stat, linha)) return true;
  const auto fim = linha.rfind(')');
  return fim != std::string::npos && fim + 2 < linha.size() && linha[fim + 2] == 'Z';
}

class ComandoProjetoParado : public teste_governanca::ComPermissoes {
protected:
  void SetUp() override {
    ComPermissoes::SetUp();
    definir(Capacidade::arquivos, Permissao::permitir);
  }
  void TearDown() override {
    if (cliente) cliente->fechar();
    Terminal::definirAbridor(nullptr);
    servidor.reset();
    ComPermissoes::TearDown();
  }
  // A repository in `pasta`, with one file of 100 bytes committed.
  static void repositorio(const std::string& pasta) {
    fs::create_directories(pasta);
    teste::saidaDoGit(pasta, "init -q -b main");
    teste::saidaDoGit(pasta, "config user.email p@exemplo.com");
    teste::saidaDoGit(pasta, "config user.name P");
    teste::escreverArquivo(pasta + "/cem.txt", std::string(100, 'x'));
    teste::saidaDoGit(pasta, "add -A");
    teste::saidaDoGit(pasta, "commit -q -m inicial");
  }
  bool conectar() {
    if (auto porque = teste::ServidorSshDeTeste::indisponivel()) {
      indisponivel = *porque;
      return false;
    }
    servidor = std::make_unique<teste::ServidorSshDeTeste>();
    PedidoDeConexaoSsh pedido;
    const auto chave = servidor->novaChave("ed25519");
    pedido.servidor = Servidor{"teste", "127.0.0.1", servidor->porta(), servidor->usuario(), chave};
    pedido.chavePrivada = teste::lerArquivo(chave);
    pedido.conferirIdentidade = [](std::string, std::string) -> base::Tarefa<bool> { co_return true; };
    instalarClienteLibssh();
    cliente = base::rodar(Terminal::abridorSsh()(std::move(pedido)));
    return cliente && cliente->aberto();
  }

  std::unique_ptr<teste::ServidorSshDeTeste> servidor;
  std::shared_ptr<ClienteSsh> cliente;
  std::string indisponivel;
};

TEST_F(ComandoProjetoParado, CapPrazoEEntradaNaPastaENoServidor) {
  char* p = g_dir_make_tmp("comando-parado-XXXXXX", nullptr);
  const std::string local = p;
  g_free(p);
  struct Lugar {
    const char* nome;
    bool ssh;
  };
  for (const Lugar& lugar : {Lugar{"local", false}, Lugar{"ssh", true}}) {
    SCOPED_TRACE(lugar.nome);
    if (lugar.ssh && !conectar()) {
      std::cout << "sem servidor SSH: " << indisponivel << "\n";
      continue;
    }
    const std::string pasta = (lugar.ssh ? servidor->pasta() : local) + "/o repo dela";
    repositorio(pasta);
    Projeto projeto{.nome = "repo", .caminho = pasta};
    if (lugar.ssh) projeto.onde = OndeMora::ssh;
    ComandoProjeto cmd(projeto, lugar.ssh ? cliente : nullptr, {});

    // The input reaches git whole.
    teste::escreverArquivo(local + "/oi.bin", std::string(300000, 'z'));
    std::string esperado = teste::saidaDoGit(pasta, "hash-object '" + local + "/oi.bin'");
    while (!esperado.empty() && esperado.back() == '\n') esperado.pop_back();
    EXPECT_EQ(base::rodar(cmd.texto({"hash-object", "--stdin"}, {}, std::string(300000, 'z'))), esperado);

    // A stream that never ends is cut at the cap and its command stopped:
    // only a kill ends it, else the run would reach the time limit.
    for (const char* alias : {"!yes", "!yes >&2"}) {
      SCOPED_TRACE(alias);
      OpcoesDoComandoProjeto o;
      o.teto = 4096;
      o.prazo = std::chrono::seconds(60);
      EXPECT_EQ(codigoDa([&] { base::rodar(cmd.git({"-c", std::string("alias.jorra=") + alias, "jorra"}, o)); }),
                "project_output_limit");
    }
    // Exactly the cap passes.
    OpcoesDoComandoProjeto exato;
    exato.teto = 100;
    EXPECT_EQ(base::rodar(cmd.git({"show", "HEAD:cem.txt"}, exato)).saida, std::string(100, 'x'));

    // Past the time limit the run fails and git is stopped.
    fs::remove(pasta + "/pid");
    OpcoesDoComandoProjeto curto;
    curto.prazo = std::chrono::milliseconds(1500);
    EXPECT_EQ(codigoDa([&] {
                base::rodar(cmd.git({"-c", "alias.dorme=!echo $PPID > pid; exec sleep 60", "dorme"}, curto));
              }),
              "project_command_timeout");
    ASSERT_TRUE(fs::exists(pasta + "/pid"));
    const int pid = std::stoi(teste::lerArquivo(pasta + "/pid"));
    if (lugar.ssh) {
      // The channel is closed; this server refuses signals (it has no
      // privilege separation), so a remote command that writes nothing may
      // outlive it. The connection itself serves the next run.
      EXPECT_EQ(base::rodar(cmd.estado()), "## main");
      ::kill(pid, SIGKILL);
    } else {
      EXPECT_TRUE(teste::esperarAte([&] { return processoAcabou(pid); })) << "git " << pid << " still runs";
    }

    // The caller's check after the start stops the command too.
    int chamadas = 0;
    ComandoProjeto trocado(projeto, lugar.ssh ? cliente : nullptr, [&] {
      if (++chamadas == 2) throw std::runtime_error("sessao_trocada");
    });
    EXPECT_EQ(codigoDa([&] { base::rodar(trocado.estado()); }), "sessao_trocada");
  }
  fs::remove_all(local);
}

TEST_F(ComandoProjetoParado, LeituraLimitadaPeloSftp) {
  if (!conectar()) GTEST_SKIP() << indisponivel;
  const std::string pasta = servidor->pasta() + "/projeto";
  fs::create_directories(pasta + "/dentro");
  teste::escreverArquivo(pasta + "/dentro/a.txt", "dez bytes!");
  fs::create_directory_symlink(pasta + "/dentro", pasta + "/atalho");
  Projeto projeto{.nome = "remoto", .caminho = pasta};
  projeto.onde = OndeMora::ssh;
  auto sftp = base::rodar(CacheSftpDaConversa::instance().abrirCanal(*cliente));
  ASSERT_TRUE(sftp);
  struct Caso {
    const char* relativo;
    std::size_t teto;
    std::string codigo; // empty: read
  };
  const Caso casos[] = {
      {"dentro/a.txt", 10, ""},
      {"dentro/a.txt", 9, "checkpoint_file_limit"},
      {"atalho/a.txt", 10, "checkpoint_symlink"},
      {"dentro", 10, "checkpoint_file_limit"},
      {"dentro//a.txt", 10, "invalid_checkpoint_path"},
      {"../x", 10, "invalid_checkpoint_path"},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(codigoDa([&] { base::rodar(ComandoProjeto::lerLimitado(projeto, c.relativo, sftp.get(), {}, c.teto)); }),
              c.codigo)
        << c.relativo;
  }
  EXPECT_EQ(base::rodar(ComandoProjeto::lerLimitado(projeto, "dentro/a.txt", sftp.get(), {}, 10)), "dez bytes!");
  EXPECT_FALSE(base::rodar(ComandoProjeto::lerLimitado(projeto, "dentro/falta.txt", sftp.get(), {}, 10)));
  EXPECT_FALSE(base::rodar(ComandoProjeto::lerLimitado(projeto, "nada/falta.txt", sftp.get(), {}, 10)));
  EXPECT_EQ(codigoDa([&] { base::rodar(ComandoProjeto::lerLimitado(projeto, "dentro/a.txt", nullptr, {}, 10)); }),
            "executor_unavailable");
  sftp->fechar();
}

} // namespace
} // namespace zerezi
