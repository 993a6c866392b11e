#pragma once
// The terminal of each conversation and the registry that keeps them. The
// SSH client itself plugs in through `Terminal::definirAbridor`; until one is
// plugged in, a connection fails with a clear text.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "core/terminal/servidor.hpp"

namespace zerezi {

class Store;

enum class TipoDaFalhaSsh { credencial, identidade, passageira };

// A connection failure that knows its kind.
class ErroSsh : public std::runtime_error {
public:
  ErroSsh(TipoDaFalhaSsh tipo, const std::string& texto) : std::runtime_error(texto), tipo_(tipo) {}
  TipoDaFalhaSsh tipo() const noexcept { return tipo_; }

private:
  TipoDaFalhaSsh tipo_;
};

TipoDaFalhaSsh tipoDaFalhaSsh(const std::exception& erro);
std::string motivoDaFalha(const std::exception& erro);

// An open SSH connection.
class ClienteSsh {
public:
  virtual ~ClienteSsh() = default;
  virtual bool aberto() const = 0;
  // Runs a shell command on the server and answers its output bytes.
  virtual base::Tarefa<std::string> executar(std::string comando) = 0;
  virtual void fechar() = 0;
};

struct PedidoDeConexaoSsh {
  Servidor servidor;
  std::optional<std::string> chavePrivada; // PEM text, instead of the record's key
  std::optional<std::string> senhaDaChave;
};

using AbridorSsh = std::function<base::Tarefa<std::unique_ptr<ClienteSsh>>(PedidoDeConexaoSsh)>;

class Terminal : public base::Ouvivel {
public:
  Terminal() = default;
  ~Terminal() override;

  // Hooks the application state installs at boot.
  static std::function<std::optional<std::string>()>& idDaConversaAberta();
  static std::function<void(Terminal&, const Servidor&)>& aoConectarSsh();
  static std::function<base::Tarefa<bool>(Terminal&, Servidor)>& religarPeloCofre();
  // The SSH client; none until it is built.
  static void definirAbridor(AbridorSsh abridor);

  bool conectado() const { return cliente_ && cliente_->aberto(); }
  bool conectando = false;
  std::optional<std::string> ultimaFalha;
  std::optional<TipoDaFalhaSsh> tipoDaFalha;
  std::optional<Servidor> servidor;
  // The passphrase the person typed for the current connection.
  std::optional<std::string> senhaDaChave;

  // Raises on failure, leaving the failure text set.
  base::Tarefa<void> conectar(Servidor servidor, std::optional<std::string> chavePrivada = std::nullopt,
                              std::optional<std::string> senhaDaChave = std::nullopt);
  void desconectar();
  void registrarFalha(std::string texto, TipoDaFalhaSsh tipo);
  void limparFalha();
  // Appends to ~/.zerezi/chats/<nome> on the host; failures only go to the
  // debug output.
  base::Tarefa<void> arquivarChat(std::string nome, std::string texto);

  // A key file (from the record or the settings) or a stored password.
  static base::Tarefa<bool> temCredencialLocal(Store& store, Servidor servidor);
  // The shell command that appends `texto` to the chat archive `nome`.
  static std::string comandoDeArquivo(const std::string& nome, const std::string& texto);

private:
  void anotar(int evento, std::optional<int> falha = std::nullopt);
  std::unique_ptr<ClienteSsh> cliente_;
};

class Terminais {
public:
  static Terminais& instance();

  // The conversation's terminal, created on first use; the empty id is the
  // loose terminal.
  Terminal& de(const std::string& id);
  // The registered terminal, without creating one.
  Terminal* existente(const std::string& id) const;
  std::optional<std::string> idDe(const Terminal& terminal) const;
  Terminal* terminalEm(const std::string& host, const std::string& usuario, int porta) const;
  void descartar(const std::string& id);
  base::Tarefa<void> fecharTodos();

private:
  std::map<std::string, std::unique_ptr<Terminal>> terminais_;
};

} // namespace zerezi
