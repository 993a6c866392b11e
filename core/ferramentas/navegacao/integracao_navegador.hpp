#pragma once
// The link with the browser extension: the loopback bridge it connects to
// (ponte_navegador.cpp: HTTP and WebSocket, pairing, tokens) and the requests
// the tools send it (read, act, capture, history).
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "data/preferencias/store_entregue.hpp"

namespace zerezi {

class Store;

// One connected extension, as the bridge server hands it over.
class ConexaoDaExtensao {
public:
  virtual ~ConexaoDaExtensao() = default;
  // Sends one request and answers the extension's reply map; raises on a
  // time-out or a closed socket.
  virtual base::Tarefa<nlohmann::json> pedir(std::string tipo, nlohmann::json dados,
                                             std::chrono::milliseconds prazo) = 0;
  // Closes the socket with that close code, failing the pending requests
  // with `motivo`.
  virtual void fechar(int codigo, const std::string& motivo) = 0;
};

// One authenticated extension connection, as the settings page lists it.
struct ClienteDaExtensao {
  std::chrono::system_clock::time_point conectadoEm;
  std::string id;
  std::string nome;
  std::optional<std::string> titulo;
  std::optional<std::string> url;
  std::string versao;
};

class IntegracaoNavegador : public base::Ouvivel {
public:
  static constexpr int kPorta = 43871;
  static constexpr std::size_t kMaximoDaCaptura = 9437184;
  // Wrong codes that end a shown pairing code, so a local program cannot
  // walk the six digits while the code is on screen.
  static constexpr int kTentativasDoCodigo = 3;
  using Relogio = std::function<std::chrono::system_clock::time_point()>;

  static IntegracaoNavegador& instance();

  IntegracaoNavegador();
  ~IntegracaoNavegador() override;

  // With the integration on in the settings and no bridge running: reads the
  // paired tokens and opens the bridge (127.0.0.1, kPorta).
  base::Tarefa<void> iniciar(Store& store);
  // Closes every socket (1001), fails the pending requests, closes the bridge.
  void parar();
  bool rodando() const { return rodando_; }
  std::size_t tokensPareados() const { return tokens_.size(); }
  // The port the bridge listens on while it runs; 0 when stopped.
  int portaEmUso() const;
  // Tests bind elsewhere (0: any free port), wait less for replies and move
  // time on.
  void usarPortaEmTestes(int porta) { porta_ = porta; }
  void usarPrazoEmTestes(std::chrono::milliseconds prazo) { prazo_ = prazo; }
  Relogio relogio = [] { return std::chrono::system_clock::now(); };

  // A connection handed over directly (replacing any earlier one); the
  // bridge's own sockets come before it.
  void conectarExtensao(std::unique_ptr<ConexaoDaExtensao> conexao);
  bool extensaoConectada() const { return conectado(); }
  bool conectado() const;
  const std::vector<ClienteDaExtensao>& clientes() const;
  // Browser names of the pairing requests not yet expired, in arrival order.
  std::vector<std::string> pedidosDePareamento() const;

  // Six digits, valid for 300 s; a new code gets new tries.
  std::string novoCodigoPareamento();
  const std::optional<std::string>& codigoPareamento() const { return codigo_; }
  // The last code was ended by wrong tries (until the next code is made).
  bool codigoInvalidadoPorTentativas() const { return codigoInvalidado_; }
  // Called when wrong tries end a code, so the person hears of it.
  std::function<void()> aoInvalidarCodigo;
  // Pairs the earliest unexpired request; nothing when there is none.
  base::Tarefa<void> confirmarPareamento();
  // Forgets the client id's token and closes its sockets (1008).
  base::Tarefa<void> revogar(std::string clienteId);
  // Sends the site configuration to every authenticated socket.
  void sincronizarConfiguracao();
  // {"policy", "blocked"} from the settings.
  nlohmann::json configuracaoDeSites() const;

  // JSON text with title, url, text, visual and rede; none without an answer.
  base::Tarefa<std::optional<std::string>> lerAbaAtiva();
  // One of open_url, click, type, scroll with only url, selector, text and
  // y passed on; any other action raises ErroDeFormato.
  base::Tarefa<std::string> agir(std::string acao, nlohmann::json argumentos);
  // PNG bytes of the active tab, or none.
  base::Tarefa<std::optional<std::vector<std::uint8_t>>> capturarAbaAtiva();
  // At most 300 {titulo, dominio, hora}; raises when the extension refuses.
  base::Tarefa<nlohmann::json> lerHistorico(int dias);
  base::Tarefa<bool> permiteHistorico();

  static std::string normalizarNavegador(const std::string& nome);
  static bool origemAceita(const std::string& origem);

  // The PNG inside a data address, or none when it is not one or its size
  // is outside 2 .. kMaximoDaCaptura bytes.
  static std::optional<std::vector<std::uint8_t>> pngDoEndereco(const std::string& endereco);

  struct Ponte;

private:
  friend struct Ponte;
  // The connection commands go to: the earliest authenticated socket, else
  // the one handed over.
  std::shared_ptr<ConexaoDaExtensao> conexaoAtual() const;
  void notificarCodigoInvalidado();

  // Shared, so a request in flight keeps its connection alive past parar().
  std::shared_ptr<ConexaoDaExtensao> conexao_;
  std::unique_ptr<Ponte> ponte_;
  StoreEntregue store_{"IntegracaoNavegador"};
  bool rodando_ = false;
  int porta_ = kPorta;
  // How long a command waits for the extension's result.
  std::chrono::milliseconds prazo_ = std::chrono::seconds(12);
  std::map<std::string, std::string> tokens_;
  std::optional<std::string> codigo_;
  std::optional<std::chrono::system_clock::time_point> codigoExpiraEm_;
  int tentativasErradas_ = 0;
  bool codigoInvalidado_ = false;
};

} // namespace zerezi
