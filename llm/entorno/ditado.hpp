#pragma once
// The dictation controller, one for the process. For now it only knows
// whether the account's server offers speech-to-text; nothing records yet,
// so the live text and the recording flag keep their first values.
#include <optional>
#include <string>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"

namespace zerezi {

class ProviderProfile;

// The text dictated so far; the chat page listens to it.
class TextoDitado : public base::Ouvivel {
public:
  const std::string& valor() const { return valor_; }
  // A new partial transcript; listeners hear it when it changed.
  void definir(std::string valor) {
    if (valor == valor_) return;
    valor_ = std::move(valor);
    notifyListeners();
  }

private:
  std::string valor_;
};

class Ditado : public base::Ouvivel {
public:
  static Ditado& instance();

  TextoDitado textoAoVivo;
  bool gravando = false;
  // Who receives the final text of the running dictation; none at start.
  const void* alvo = nullptr;
  // Not set until the first answer of the server.
  std::optional<bool> servidorDisponivel;

  // Asks the server of `perfil` (its scheme, host and port, path /health),
  // with `chave` only where chavePodeIrPara allows it. Never fails: failures
  // go to the debug output.
  base::Tarefa<void> conferirServidor(const ProviderProfile& perfil, std::string chave);

  // The /health address of a base address: same scheme, host and port.
  static std::string enderecoDaSaude(const std::string& baseUrl);
  // A provider's key goes only to that provider (same scheme, host and
  // port as its base address), and never over plain HTTP to a host that is
  // not local.
  static bool chavePodeIrPara(const std::string& baseUrl, const std::string& endereco);
};

} // namespace zerezi
