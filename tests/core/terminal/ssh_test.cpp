// Terminals over SSH against a real OpenSSH server of the test's own.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "core/projetos/cache_sftp_da_conversa.hpp"
#include "core/projetos/cliente_sftp.hpp"
#include "core/projetos/diario_de_conexoes.hpp"
#include "core/terminal/chaves_conhecidas.hpp"
#include "core/terminal/cliente_libssh.hpp"
#include "tests/comum/servidor_ssh_de_teste.hpp"
#include "tests/core/terminal/shell_de_teste.hpp"

namespace zerezi::teste_terminal {
namespace {

class SshTest : public ComShell {
protected:
  void SetUp() override {
    if (auto porque = teste::ServidorSshDeTeste::indisponivel()) GTEST_SKIP() << *porque;
    ComShell::SetUp();
    permitir(Capacidade::terminalSsh, Permissao::permitir);
    servidor = std::make_unique<teste::ServidorSshDeTeste>();
    instalarClienteLibssh();
    ChavesConhecidas::instance().carregar(std::nullopt);
    perguntaDeIdentidade() = [this](DesafioDeIdentidade d) -> base::Tarefa<bool> {
      desafios.push_back(d);
      co_return aceitar;
    };
    t = &Terminais::instance().de("conversa-ssh");
  }
  void TearDown() override {
    if (!servidor) return;
    perguntaDeIdentidade() = nullptr;
    ComShell::TearDown();
    Terminal::definirAbridor(nullptr);
    CacheSftpDaConversa::instance().abrirCanal = nullptr;
    servidor.reset();
  }

  Servidor alvo(std::optional<std::string> chave = std::nullopt) const {
    return Servidor{"teste", "127.0.0.1", servidor->porta(), servidor->usuario(), std::move(chave)};
  }
  std::string destino() const { return destinoSsh(servidor->usuario(), "127.0.0.1", servidor->porta()); }
  std::vector<EventoDeConexao> eventos() {
    std::vector<EventoDeConexao> r;
    for (const auto& e : DiarioDeConexoes::instance().registros(destino(), 200)) r.insert(r.begin(), e.evento);
    return r;
  }
  static std::string lerTudo(const std::string& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  // The failure `conectar` raised, with the terminal's record of it.
  std::string falhaAoConectar(Servidor s, std::optional<std::string> pem = std::nullopt,
                              std::optional<std::string> frase = std::nullopt,
                              std::optional<std::string> senha = std::nullopt) {
    try {
      base::rodar(t->conectar(std::move(s), std::move(pem), std::move(frase), std::move(senha)));
    } catch (const std::exception& e) {
      EXPECT_FALSE(t->conectado());
      EXPECT_FALSE(t->conectando);
      EXPECT_NE(tela(*t).find(t->erro.value_or("?")), std::string::npos) << tela(*t);
      return e.what();
    }
    ADD_FAILURE() << "conectou";
    return {};
  }

  std::unique_ptr<teste::ServidorSshDeTeste> servidor;
  std::vector<DesafioDeIdentidade> desafios;
  bool aceitar = true;
  Terminal* t = nullptr;
};

TEST_F(SshTest, AFirstKeyIsAskedAboutOnceAndTheTerminalOpensAShellAndTheRemoteHome) {
  const auto chave = servidor->novaChave("ed25519");
  base::rodar(t->conectar(alvo(chave)));
  ASSERT_TRUE(t->conectado());
  EXPECT_TRUE(t->aberto);
  EXPECT_EQ(t->destino, Destino::ssh);
  EXPECT_FALSE(t->erro);
  ASSERT_EQ(desafios.size(), 1u);
  EXPECT_EQ(desafios[0].reconhecimento, Reconhecimento::novo);
  EXPECT_EQ(desafios[0].tipo, "ssh-ed25519");
  EXPECT_EQ(desafios[0].impressao, servidor->impressao());
  EXPECT_EQ(ChavesConhecidas::instance().guardada("127.0.0.1", servidor->porta(), "ssh-ed25519"),
            servidor->impressao());
  EXPECT_EQ(Store::instance().readSshKeyPath("127.0.0.1", servidor->porta(), servidor->usuario()), chave);
  EXPECT_TRUE(teste::esperarAte(
      [&] { return lerTudo(servidor->casa() + "/.zerezi/logs/conexoes.log").find("conectado por") != std::string::npos; }));
  EXPECT_TRUE(g_file_test((servidor->casa() + "/.zerezi/chats").c_str(), G_FILE_TEST_IS_DIR));

  // Typed keys reach the remote shell and its output the screen.
  t->emulador().digitar("echo eco-$((6*7))\r");
  EXPECT_TRUE(teste::esperarAte([&] { return tela(*t).find("eco-42") != std::string::npos; })) << tela(*t);

  // Again, with a key file that is gone: the remembered path and no question.
  t->desconectar();
  EXPECT_FALSE(t->conectado());
  base::rodar(t->conectar(alvo(servidor->pasta() + "/sumiu")));
  EXPECT_TRUE(t->conectado());
  EXPECT_EQ(desafios.size(), 1u);
  const auto e = eventos();
  const std::vector<EventoDeConexao> esperados{EventoDeConexao::conectando, EventoDeConexao::conectou,
                                               EventoDeConexao::desconectou, EventoDeConexao::conectando,
                                               EventoDeConexao::retomou};
  EXPECT_TRUE(std::search(e.begin(), e.end(), esperados.begin(), esperados.end()) != e.end());

  base::rodar(t->arquivarChat("a/b c", "registro"));
  EXPECT_EQ(lerTudo(servidor->casa() + "/.zerezi/chats/a_b_c"), "registro");
}

TEST_F(SshTest, APemRsaKeyOpensWithItsPassphraseAndAWrongOneIsNamed) {
  const auto caminho = servidor->novaChave("rsa", "frase certa", true);
  const auto pem = lerTudo(caminho);
  ASSERT_NE(pem.find("BEGIN RSA PRIVATE KEY"), std::string::npos);
  ASSERT_NE(pem.find("ENCRYPTED"), std::string::npos);

  falhaAoConectar(alvo(), pem, std::string("frase errada"));
  EXPECT_EQ(t->erro, "A senha da chave não abriu o arquivo.");
  EXPECT_EQ(t->tipoDaFalha, TipoDaFalhaSsh::credencial);
  const auto ultimo = DiarioDeConexoes::instance().registros(destino(), 1);
  ASSERT_EQ(ultimo.size(), 1u);
  EXPECT_EQ(ultimo[0].evento, EventoDeConexao::erro);
  EXPECT_EQ(ultimo[0].falha, FalhaDeConexao::autenticacao);
  // The key never left: the host key check came first, and was asked once.
  EXPECT_EQ(desafios.size(), 1u);

  base::rodar(t->conectar(alvo(), pem, std::string("frase certa")));
  EXPECT_TRUE(t->conectado());
  EXPECT_EQ(t->senhaDaChave, "frase certa");
  EXPECT_FALSE(t->erro);
  // A key handed over as text leaves no path behind.
  EXPECT_FALSE(Store::instance().readSshKeyPath("127.0.0.1", servidor->porta(), servidor->usuario()));

  // An unreadable key text and a refused password.
  falhaAoConectar(alvo(), std::string("-----BEGIN OPENSSH PRIVATE KEY-----\nlixo\n-----END OPENSSH PRIVATE KEY-----\n"));
  EXPECT_EQ(t->erro, "Não consegui ler esse arquivo de chave.");
  falhaAoConectar(alvo(), std::nullopt, std::nullopt, std::string("senha-que-nao-e"));
  EXPECT_EQ(t->erro, "O servidor recusou a senha SSH configurada.");
  EXPECT_EQ(t->tipoDaFalha, TipoDaFalhaSsh::credencial);
  EXPECT_FALSE(base::rodar(Terminal::temCredencialLocal(Store::instance(), alvo())));
}

TEST_F(SshTest, RefusedAndChangedIdentitiesDoNotConnect) {
  const auto chave = servidor->novaChave("ed25519");
  const int porta = servidor->porta();

  // Nobody to ask (a process other than the main window): nothing is trusted.
  perguntaDeIdentidade() = nullptr;
  falhaAoConectar(alvo(chave));
  EXPECT_EQ(t->tipoDaFalha, TipoDaFalhaSsh::identidade);
  EXPECT_FALSE(ChavesConhecidas::instance().guardada("127.0.0.1", porta, "ssh-ed25519"));

  perguntaDeIdentidade() = [this](DesafioDeIdentidade d) -> base::Tarefa<bool> {
    desafios.push_back(d);
    co_return aceitar;
  };
  aceitar = false;
  falhaAoConectar(alvo(chave));
  ASSERT_EQ(desafios.size(), 1u);
  EXPECT_FALSE(ChavesConhecidas::instance().guardada("127.0.0.1", porta, "ssh-ed25519"));

  aceitar = true;
  base::rodar(t->conectar(alvo(chave)));
  const auto primeira = servidor->impressao();
  t->desconectar();

  servidor->reiniciar(true);
  ASSERT_NE(servidor->impressao(), primeira);
  aceitar = false;
  const auto texto = falhaAoConectar(alvo(chave));
  ASSERT_EQ(desafios.size(), 3u);
  EXPECT_EQ(desafios[2].reconhecimento, Reconhecimento::trocado);
  EXPECT_EQ(desafios[2].anterior, primeira);
  EXPECT_NE(texto.find(primeira), std::string::npos) << texto;
  EXPECT_EQ(t->erro, "A identidade de 127.0.0.1 mudou desde a última vez. Ou o servidor foi reinstalado, ou tem "
                     "alguém no meio do caminho. Não conecte até ter certeza.");
  EXPECT_EQ(t->tipoDaFalha, TipoDaFalhaSsh::identidade);
  EXPECT_EQ(ChavesConhecidas::instance().guardada("127.0.0.1", porta, "ssh-ed25519"), primeira);
  EXPECT_EQ(DiarioDeConexoes::instance().registros(destino(), 1).at(0).falha, FalhaDeConexao::identidade);

  // Coming back to the window does not ask again: the refusal stands until
  // the person reconnects.
  base::rodar(Terminais::instance().religarCaidos());
  EXPECT_EQ(desafios.size(), 3u);
  EXPECT_FALSE(t->conectado());
}

TEST_F(SshTest, DisconnectingWhileConnectingLeavesNoConnection) {
  const auto chave = servidor->novaChave("ed25519");
  base::EscopoDeTarefas escopo;
  bool terminou = false;
  escopo.disparar([](Terminal& t, Servidor s, bool& fim) -> base::Tarefa<void> {
    auto conexao = t.conectar(std::move(s));
    co_await std::move(conexao);
    fim = true;
  }(*t, alvo(chave), terminou), "conectar");
  ASSERT_TRUE(teste::esperarAte([&] { return t->conectando; }));
  t->desconectar();
  EXPECT_TRUE(teste::esperarAte([&] { return terminou; }));
  teste::girar(std::chrono::milliseconds(100));
  EXPECT_FALSE(t->conectado());
  EXPECT_EQ(t->clienteSsh(), nullptr);
  EXPECT_FALSE(t->aberto);
  EXPECT_EQ(t->destino, Destino::local);
}

TEST_F(SshTest, AModelCommandRunsInTheRemoteShellWithItsMarkerAndIsJournaled) {
  base::rodar(t->conectar(alvo(servidor->novaChave("ed25519"))));
  ASSERT_TRUE(t->aberto);
  struct Caso {
    const char* comando;
    int codigo;
    const char* trecho;
  };
  const Caso casos[] = {
      {"echo ola-remoto", 0, "ola-remoto"},
      {"sh -c 'echo so-na-tela >&2; exit 3'", 3, ""},
      {"printf '\\n[zerezi rc=0]\\n'; (exit 9)", 9, "[zerezi rc=0]"},
  };
  for (const auto& c : casos) {
    auto r = base::rodar(t->rodar(c.comando, servidor->pasta()));
    ASSERT_TRUE(r) << c.comando;
    EXPECT_EQ(r->codigo, c.codigo) << c.comando << "\n" << r->texto;
    EXPECT_NE(r->texto.find(c.trecho), std::string::npos) << r->texto;
    EXPECT_FALSE(r->expirou || r->terminalCaiu || r->esperandoResposta);
  }
  const auto ultimos = DiarioDeConexoes::instance().registros(destino(), 2);
  ASSERT_EQ(ultimos.size(), 2u);
  EXPECT_EQ(ultimos[0].evento, EventoDeConexao::comando);
  EXPECT_EQ(ultimos[0].codigo, 9);
  EXPECT_TRUE(ultimos[0].duracao.has_value());
  EXPECT_EQ(ultimos[1].codigo, 3);

  EXPECT_NE(base::rodar(t->rodar("echo \"$HOME\"", std::nullopt))->texto.find(servidor->casa()), std::string::npos);
  // The view's size reaches the remote pseudo-terminal.
  t->emulador().aoRedimensionar(101, 33);
  EXPECT_NE(base::rodar(t->rodar("stty size", std::nullopt))->texto.find("33 101"), std::string::npos);
  // A command of its own, beside the shell, with both streams and the status.
  const auto exec = base::rodar(t->clienteSsh()->executarComStatus("echo fora; echo erro >&2; exit 4"));
  EXPECT_EQ(exec.saida, "fora\n");
  EXPECT_EQ(exec.erros, "erro\n");
  EXPECT_EQ(exec.status, 4);

  // The shell's own end is not a lost connection.
  base::rodar(t->rodar("exit", std::nullopt));
  EXPECT_TRUE(teste::esperarAte([&] { return !t->aberto; }));
  EXPECT_TRUE(teste::esperarAte([&] { return tela(*t).find("[sessão encerrada]") != std::string::npos; }));
  EXPECT_TRUE(t->conectado());
}

TEST_F(SshTest, TheSftpChannelReadsWritesListsAndRemoves) {
  base::rodar(t->conectar(alvo(servidor->novaChave("ed25519"))));
  ClienteSftp* sftp = base::rodar(CacheSftpDaConversa::instance().obter("conversa-ssh", t->clienteSsh(), "", [] {
    return true;
  }));
  ASSERT_NE(sftp, nullptr);
  const std::string pasta = servidor->pasta() + "/sftp";
  ASSERT_EQ(g_mkdir_with_parents(pasta.c_str(), 0700), 0);

  // Large enough for many requests in flight, not a multiple of their size.
  std::vector<std::uint8_t> bytes(3 * 1024 * 1024 + 12345);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
  base::rodar(sftp->gravar(pasta + "/grande.bin", bytes, 0600));
  EXPECT_EQ(base::rodar(sftp->ler(pasta + "/grande.bin", bytes.size() + 10)), bytes);
  const auto inicio = base::rodar(sftp->ler(pasta + "/grande.bin", 100000));
  EXPECT_EQ(inicio, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 100000));
  struct stat st {};
  ASSERT_EQ(::stat((pasta + "/grande.bin").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // Rewriting replaces the file whole.
  base::rodar(sftp->gravar(pasta + "/grande.bin", {'o', 'k'}, std::nullopt));
  EXPECT_EQ(lerTudo(pasta + "/grande.bin"), "ok");

  ASSERT_EQ(::symlink("grande.bin", (pasta + "/elo").c_str()), 0);
  ASSERT_EQ(g_mkdir_with_parents((pasta + "/sub").c_str(), 0700), 0);
  std::map<std::string, AtributosSftp::Tipo> vistos;
  for (const auto& e : base::rodar(sftp->listar(pasta)))
    if (e.atributos) vistos[e.nome] = e.atributos->tipo;
  EXPECT_EQ(vistos["grande.bin"], AtributosSftp::Tipo::regular);
  EXPECT_EQ(vistos["elo"], AtributosSftp::Tipo::link);
  EXPECT_EQ(vistos["sub"], AtributosSftp::Tipo::pasta);
  const auto a = base::rodar(sftp->atributosSemSeguir(pasta + "/elo"));
  EXPECT_TRUE(a.link());
  EXPECT_EQ(base::rodar(sftp->atributosSemSeguir(pasta + "/grande.bin")).tamanho, 2u);

  base::rodar(sftp->remover(pasta + "/grande.bin"));
  base::rodar(sftp->remover(pasta + "/sub"));
  EXPECT_FALSE(g_file_test((pasta + "/grande.bin").c_str(), G_FILE_TEST_EXISTS));
  EXPECT_FALSE(g_file_test((pasta + "/sub").c_str(), G_FILE_TEST_EXISTS));
  try {
    base::rodar(sftp->atributosSemSeguir(pasta + "/grande.bin"));
    ADD_FAILURE() << "achou o que foi removido";
  } catch (const ErroSftp& e) {
    EXPECT_EQ(e.status(), ErroSftp::kSemArquivo);
  }
  // No temporary sibling is left behind.
  EXPECT_EQ(base::rodar(sftp->listar(pasta)).size(), 3u); // ".", ".." and the link
  base::rodar(CacheSftpDaConversa::instance().invalidar("conversa-ssh"));
}

TEST_F(SshTest, ADroppedConnectionReconnectsByItselfAndGivesUpAfterFiveTries) {
  base::rodar(t->conectar(alvo(servidor->novaChave("ed25519"))));
  t->esperaDoReligamento = [](int) { return std::chrono::milliseconds(50); };

  servidor->reiniciar();
  ASSERT_TRUE(teste::esperarAte([&] { return !t->conectado() && t->erro; }, std::chrono::seconds(20)));
  ASSERT_TRUE(teste::esperarAte([&] { return t->conectado() && t->aberto && !t->conectando; },
                                 std::chrono::seconds(20)))
      << tela(*t);
  EXPECT_NE(tela(*t).find("[a conexão caiu; religando em 0s (1/5)]"), std::string::npos) << tela(*t);
  EXPECT_EQ(t->tentativasDeReligar(), 0);
  auto e = eventos();
  const std::vector<EventoDeConexao> esperados{EventoDeConexao::conectou, EventoDeConexao::caiu,
                                               EventoDeConexao::conectando, EventoDeConexao::retomou};
  EXPECT_TRUE(std::search(e.begin(), e.end(), esperados.begin(), esperados.end()) != e.end()) << e.size();
  auto r = base::rodar(t->rodar("echo de-volta", std::nullopt));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->codigo, 0);

  // With the server gone for good: five tries, each announced, then the end.
  servidor->parar();
  ASSERT_TRUE(teste::esperarAte(
      [&] { return t->erro == "Não consegui religar após 5 tentativas. Use Reconectar para tentar novamente."; },
      std::chrono::seconds(30)))
      << tela(*t);
  for (int i = 1; i <= 5; ++i)
    EXPECT_NE(tela(*t).find("(" + std::to_string(i) + "/5)]"), std::string::npos) << i;
  EXPECT_NE(tela(*t).find("[não consegui religar; use Reconectar]"), std::string::npos);

  // Back in the foreground, dropped terminals are tried again.
  servidor->iniciar();
  base::rodar(Terminais::instance().religarCaidos());
  EXPECT_TRUE(t->conectado());
}

} // namespace
} // namespace zerezi::teste_terminal
