#pragma once
// The link with the browser extension: the loopback bridge it connects to
// and the requests the tools send it (read, act, capture).
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"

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

class IntegracaoNavegador : public base::Ouvivel {
public:
  static constexpr int kPorta = 43871;
  static constexpr std::size_t kMaximoDaCaptura = 9437184;

  static IntegracaoNavegador& instance();

  IntegracaoNavegador();
  ~IntegracaoNavegador() override;

  // With the integration on in the settings and no bridge running: reads the
  // paired tokens and opens the bridge (127.0.0.1, kPorta).
  base::Tarefa<void> iniciar();
  base::Tarefa<void> iniciar(Store& store);
  // Closes the extension (1001), fails its pending requests, closes the bridge.
  void parar();
  bool rodando() const { return rodando_; }
  std::size_t tokensPareados() const { return tokens_; }

  // The bridge hands over a connected extension (replacing any earlier one).
  void conectarExtensao(std::unique_ptr<ConexaoDaExtensao> conexao);
  bool extensaoConectada() const { return static_cast<bool>(conexao_); }

  // JSON text with title, url, text, visual and rede; none without an answer.
  base::Tarefa<std::optional<std::string>> lerAbaAtiva();
  // One of open_url, click, type, scroll with only url, selector, text and
  // y passed on; any other action raises ErroDeFormato.
  base::Tarefa<std::string> agir(std::string acao, nlohmann::json argumentos);
  // PNG bytes of the active tab, or none.
  base::Tarefa<std::optional<std::vector<std::uint8_t>>> capturarAbaAtiva();

  // The PNG inside a data address, or none when it is not one or its size
  // is outside 2 .. kMaximoDaCaptura bytes.
  static std::optional<std::vector<std::uint8_t>> pngDoEndereco(const std::string& endereco);

private:
  // Shared, so a request in flight keeps its connection alive past parar().
  std::shared_ptr<ConexaoDaExtensao> conexao_;
  bool rodando_ = false;
  std::size_t tokens_ = 0;
};

} // namespace zerezi
