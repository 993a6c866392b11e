#pragma once
// The terminal of each conversation and the registry that keeps them. A
// terminal is a screen buffer plus one shell, local on a pseudo-terminal or
// over SSH; the person sees it in the terminal view and the AI runs commands
// in it. The SSH client plugs in through `Terminal::definirAbridor`; until
// one is plugged in, a connection fails with a clear text.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "core/projetos/cliente_ssh.hpp"
#include "core/terminal/chaves_conhecidas.hpp"
#include "core/terminal/saida_do_comando.hpp"
#include "core/terminal/servidor.hpp"
#include "data/preferencias/store_entregue.hpp"

namespace zerezi {

class Store;
class EmuladorDeTerminal;
class EntregaAoTerminal;
class OcultadorDaExecucao;
class CapturaDeComando;
class PtyIsolado;
enum class Capacidade;

enum class TipoDaFalhaSsh { credencial, identidade, passageira };

// A connection failure that knows its kind.
class ErroSsh : public std::runtime_error {
public:
  ErroSsh(TipoDaFalhaSsh tipo, const std::string& texto) : std::runtime_error(texto), tipo_(tipo) {}
  TipoDaFalhaSsh tipo() const noexcept { return tipo_; }

private:
  TipoDaFalhaSsh tipo_;
};

// Identity changes first, then the key and password words of the failure's
// text; everything else is transient.
TipoDaFalhaSsh tipoDaFalhaSsh(const std::exception& erro);
// The short explanation shown for a connection failure (a Portuguese source
// text, translated when shown).
std::string motivoDaFalha(const std::exception& erro, bool usouChave = false, bool usouSenha = false);

struct PedidoDeConexaoSsh {
  Servidor servidor;
  std::optional<std::string> chavePrivada; // PEM text, instead of the record's key
  std::optional<std::string> senhaDaChave;
  std::optional<std::string> senha; // the account's password, tried after the keys
  // Called during the key exchange, before authenticating, with the host-key
  // type and its fingerprint; false or a raise refuses the connection.
  std::function<base::Tarefa<bool>(std::string tipo, std::string impressao)> conferirIdentidade;
};

using AbridorSsh = std::function<base::Tarefa<std::unique_ptr<ClienteSsh>>(PedidoDeConexaoSsh)>;

enum class Destino { local, ssh };

// When a command run or a typed reply stops waiting. Tests shorten them.
struct LimitesDaExecucao {
  // Silence allowed for a command; none: silencioMaximoParaComando.
  std::function<std::chrono::milliseconds(std::string_view comando)> silencio;
  std::chrono::milliseconds total = std::chrono::minutes(45);
  std::chrono::milliseconds passo = std::chrono::milliseconds(120);
  std::chrono::milliseconds resposta = std::chrono::seconds(20);
  std::chrono::milliseconds quietudeDaResposta = std::chrono::milliseconds(900);
};

class Terminal : public base::Ouvivel {
public:
  Terminal();
  ~Terminal() override;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Hooks the application state installs at boot.
  static std::function<std::optional<std::string>()>& conversaAtual();
  // Offers a new connection as a remote project.
  static std::function<void(Terminal&, const Servidor&)>& aoAdotarConexao();
  // Reconnects with the credential kept in the account vault; true when it did.
  static std::function<base::Tarefa<bool>(Terminal&, Servidor)>& aoReligarPeloCofre();
  // Asks the person about a new or changed server key; the main window installs it.
  static PerguntaDeIdentidade& aoPerguntarIdentidade() { return perguntaDeIdentidade(); }
  // The SSH client; none until it is built.
  static void definirAbridor(AbridorSsh abridor);
  // The SSH client as installed, for a connection test; empty until then.
  static const AbridorSsh& abridorSsh();
  // The terminal of the conversation on screen.
  static Terminal& instance();

  Destino destino = Destino::local;
  bool aberto = false;
  // The last failure, shown by the views.
  std::optional<std::string> erro;
  bool conectando = false;
  std::optional<TipoDaFalhaSsh> tipoDaFalha;
  std::optional<Servidor> servidor;
  // The passphrase the person typed for the current connection.
  std::optional<std::string> senhaDaChave;
  // The connection log's account when `conectar` began.
  std::optional<std::string> contaDaConexao;
  std::optional<std::chrono::system_clock::time_point> conectadoDesde;
  std::optional<std::chrono::milliseconds> tempoParaConectar;
  // The last command a run sent, with its folder prefix.
  std::optional<std::string> ultimoComando;
  LimitesDaExecucao limites;

  bool conectado() const { return cliente_ && cliente_->aberto(); }
  // The open SSH connection, for its SFTP channel; none for a local shell.
  ClienteSsh* clienteSsh() const { return cliente_.get(); }
  // "bash" for a local shell, else user@host.
  std::string titulo() const;
  Capacidade capacidade() const;
  EmuladorDeTerminal& emulador() { return *emulador_; }
  // For the freeze diagnostics.
  bool capturando() const { return captura_ != nullptr; }
  std::size_t pendentesNaTela() const;
  std::size_t descartadosDaTela() const;

  // Opens the shell; concurrent calls share one opening. Never raises for a
  // failure: `erro` holds it and the answer is false.
  base::Tarefa<bool> abrir(std::optional<std::string> pasta = std::nullopt);
  // Closes the shell (ending its whole session), keeping any SSH connection.
  base::Tarefa<void> fechar();
  void desconectar();
  base::Tarefa<void> usarLocal();
  // Empties the screen; the shell is not touched.
  void limpar();
  // No listener is told anything again, and shell ends are ignored.
  void dispose();
  bool descartado() const { return descartado_; }

  // Runs `comando` as if typed, in `pasta` when given, and waits for its end
  // marker, a prompt, a limit or the shell's end. None when the terminal did
  // not open. Refusals raise before anything is typed.
  base::Tarefa<std::optional<SaidaDoComando>> rodar(std::string comando, std::optional<std::string> pasta,
                                                    std::string escopo = "");
  // Types a reply into the running command; what the screen received after it.
  base::Tarefa<std::string> responder(std::string texto, bool enter);
  // Runs, replies and an opening still waiting.
  int execucoesEmCurso() const { return execucoes_; }

  // Finds the credentials (a PEM text given, the record's key file or the
  // one remembered, a password given, remembered or stored), connects,
  // checks the host key, authenticates and opens the shell. Raises on
  // failure, leaving the failure text set.
  base::Tarefa<void> conectar(Servidor servidor, std::optional<std::string> chavePrivada = std::nullopt,
                              std::optional<std::string> senhaDaChave = std::nullopt,
                              std::optional<std::string> senha = std::nullopt);
  void registrarFalha(std::string texto, TipoDaFalhaSsh tipo);
  void limparFalha();
  // Appends to ~/.zerezi/chats/<nome> on the host; failures only go to the
  // debug output.
  base::Tarefa<void> arquivarChat(std::string nome, std::string texto);

  // A key file (from the record or the settings), a password remembered in
  // this process, or a stored password.
  static base::Tarefa<bool> temCredencialLocal(Store& store, Servidor servidor);
  // Forgets the remembered and stored password and the stored key path.
  static base::Tarefa<void> esquecerSenha(Store& store, Servidor servidor);
  // Automatic reconnections made since the connection dropped.
  int tentativasDeReligar() const { return tentativas_; }
  // The delays of the automatic reconnection; tests shorten them.
  std::function<std::chrono::milliseconds(int tentativa)> esperaDoReligamento;
  // The shell command that appends `texto` to the chat archive `nome`.
  static std::string comandoDeArquivo(const std::string& nome, const std::string& texto);

private:
  struct AberturaPendente;
  struct TicketPendente {
    std::string chave;
    std::string id;
    bool operator==(const TicketPendente&) const = default;
  };

  void avisar();
  void anotar(int evento, std::optional<int> falha = std::nullopt, std::optional<std::int64_t> duracao = std::nullopt,
              std::optional<int> codigo = std::nullopt);
  EntregaAoTerminal& entrega();
  OcultadorDaExecucao& ocultador();
  enum class Cor { vermelho = 31, amarelo = 33, ciano = 36, cinza = 90 };
  void escreverNaTela(const std::string& texto, Cor cor);
  base::Tarefa<bool> abrirAgora(std::optional<std::string> pasta);
  base::Tarefa<void> abrirLocal(std::optional<std::string> pasta);
  void aoDigitar(std::string_view texto);
  void saidaDoShell(std::string_view texto);
  void fimDoShell(PtyIsolado* qual);
  void fecharAgora();
  // Closes the connection without stopping the automatic reconnection.
  void soltarConexao();
  base::Tarefa<void> abrirSsh();
  void saidaDoSsh(std::string_view bytes, bool doErro);
  void fimDoShellSsh(CanalDeShell* qual);
  base::Tarefa<void> conectarAgora(Servidor s, std::optional<std::string> chavePrivada,
                                   std::optional<std::string> senhaDaChave, std::optional<std::string> senha,
                                   bool peloReligador);
  // Drops the half-made connection and tells the person why it failed.
  void falhouAoConectar(const std::exception& razao, bool usouChave, bool usouSenha);
  void caiu(ClienteSsh* qual);
  base::Tarefa<void> depoisDaQueda();
  void agendarReligamento();
  static int religarAgora(void* dado);
  base::Tarefa<void> religar();
  void pararDeInsistir();
  base::Tarefa<void> prepararCasa();
  // Until the prompt the shell still owes came, or 3 s: a line typed before
  // it is echoed by the terminal, the prompt lands inside the command's
  // output and a line editor echoes the line once more.
  base::Tarefa<void> esperarOPrompt();
  // Starts feeding `captura` with what the shell prints after the last write.
  void capturar(std::shared_ptr<CapturaDeComando> captura);

  std::unique_ptr<EmuladorDeTerminal> emulador_;
  std::unique_ptr<EntregaAoTerminal> entrega_;
  std::unique_ptr<OcultadorDaExecucao> ocultador_;
  std::unique_ptr<ClienteSsh> cliente_;
  std::unique_ptr<PtyIsolado> pty_;
  std::unique_ptr<CanalDeShell> sessaoSsh_;
  std::vector<std::unique_ptr<CanalDeShell>> sshEncerrando_;
  // A multi-byte character split between two chunks of the SSH shell.
  std::string restoUtf8_[2];
  // Account key, NUL, user@host:port of the last successful connection.
  std::string ultimaConexao_;
  int tentativas_ = 0;
  unsigned religador_ = 0;
  base::EscopoDeTarefas tarefas_;
  // Closed shells whose end has not been reported yet.
  std::vector<std::unique_ptr<PtyIsolado>> encerrando_;
  std::shared_ptr<AberturaPendente> abrindo_;
  std::shared_ptr<CapturaDeComando> captura_;
  // The capture starts once the worker took this write.
  std::optional<std::uint64_t> capturaAposEscrita_;
  std::uint64_t ultimaEscrita_ = 0;
  std::optional<TicketPendente> checkpointPendente_;
  // Chunks of shell output so far; while set, the shell's prompt is still to
  // come after the chunk of this number.
  std::uint64_t saidas_ = 0;
  std::optional<std::uint64_t> promptAposSaida_;
  // A prompt once failed to come: this shell prints none.
  bool semPrompt_ = false;
  int execucoes_ = 0;
  bool descartado_ = false;
};

class Terminais {
public:
  static Terminais& instance();

  // The settings the SSH credentials and the local account are read from,
  // handed in by start-up; read before, it throws.
  void usar(Store& store);
  void soltar() { store_.soltar(); }
  Store& store() const { return *store_; }
  ~Terminais();

  // The conversation's terminal, created on first use; the empty id (and
  // "_avulsa") is the loose terminal.
  Terminal& de(const std::string& id);
  // The registered terminal, without creating one.
  Terminal* existente(const std::string& id) const;
  std::optional<std::string> idDe(const Terminal& terminal) const;
  // In registration order.
  std::vector<Terminal*> todos() const;
  Terminal* conectadoEm(const std::string& host, const std::string& usuario, int porta) const;
  Terminal* terminalEm(const std::string& host, const std::string& usuario, int porta) const;
  // The conversation was deleted: its shell and connection end.
  base::Tarefa<void> descartar(std::string id);
  // Every terminal closed and dropped; a failure closing one is raised after
  // it was disposed.
  base::Tarefa<void> fecharTodos();
  // Reconnects, one after the other, the SSH terminals that dropped: with a
  // local credential directly, else through the account vault's hook.
  base::Tarefa<void> religarCaidos();

private:
  StoreEntregue store_{"Terminais"};
  void aposentar(std::unique_ptr<Terminal> t);
  static int limparAposentados(void* dado);

  // Insertion order kept.
  std::vector<std::pair<std::string, std::unique_ptr<Terminal>>> terminais_;
  // Disposed terminals a run still holds; freed once it has ended.
  std::vector<std::unique_ptr<Terminal>> aposentados_;
  unsigned limpeza_ = 0;
};

} // namespace zerezi
