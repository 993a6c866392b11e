#pragma once
// The gateway to native control of the device's screen: reading the visible
// controls and acting on them. The work itself is done by a native side the
// platform installs; without one every call fails with the not-loaded error.
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "base/tarefa.hpp"

namespace zerezi {

// What the native side raises when the platform refuses a call; the message
// may be absent.
class ErroDaPlataforma : public std::runtime_error {
public:
  explicit ErroDaPlataforma(std::optional<std::string> mensagem)
      : std::runtime_error(mensagem.value_or("")), mensagem_(std::move(mensagem)) {}
  const std::optional<std::string>& mensagem() const { return mensagem_; }

private:
  std::optional<std::string> mensagem_;
};

class ControleAparelho {
public:
  static ControleAparelho& instance();

  // The method ("observar" or "agir") and its argument to the platform's
  // answer; raises ErroDaPlataforma for a refusal.
  using LadoNativo = std::function<base::Tarefa<nlohmann::json>(std::string metodo, nlohmann::json argumento)>;
  // `disponivel`: whether the tools that read and act on the screen are
  // worth offering on this session.
  void usarLadoNativo(LadoNativo lado, bool disponivel);
  void esquecerLadoNativo();
  bool disponivel() const { return lado_ && disponivel_; }

  base::Tarefa<nlohmann::json> observar();
  // `argumentos` is copied; its `acao` is set to `acao`.
  base::Tarefa<nlohmann::json> agir(std::string acao, nlohmann::json argumentos);

  // An answer as the tools read it: no answer is the empty map.
  static nlohmann::json _mapa(const nlohmann::json& resposta);

private:
  base::Tarefa<nlohmann::json> chamar(std::string metodo, nlohmann::json argumento);

  LadoNativo lado_;
  bool disponivel_ = false;
};

} // namespace zerezi

namespace zerezi {
// Installs this desktop's native side: the accessibility bus and the X test
// extension on an X11 session; elsewhere every call answers that device
// control is unavailable.
void ligarControleAparelhoDaPlataforma();
} // namespace zerezi
