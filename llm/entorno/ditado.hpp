#pragma once
// The dictation controller, one for the process: whether the account's
// server offers speech-to-text, who the running dictation writes to, and
// the transcription of a recording. The compose box records; the text comes
// whole when the recording ends, so the live text keeps its first value.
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

  // A dictation for `alvo` begins (or ends): the listeners hear it.
  void comecar(const void* alvo);
  void terminar();

  // The text of a recording through the provider's speech-to-text (POST
  // multipart to <base>/audio/transcriptions, as OpenAI-compatible servers
  // take it), with the key under chavePodeIrPara's rule. Throws
  // LlmException on a refusal, a network failure or an answer without text.
  static base::Tarefa<std::string> transcrever(const ProviderProfile& perfil, std::string chave, std::string audio,
                                               std::string nomeDoArquivo, std::string tipo);
  static std::string enderecoDaTranscricao(const std::string& baseUrl);
  // The multipart body with the model, the answer's format and the file.
  static std::string corpoDaTranscricao(const std::string& fronteira, const std::string& audio,
                                        const std::string& nomeDoArquivo, const std::string& tipo);

  // The /health address of a base address: same scheme, host and port.
  static std::string enderecoDaSaude(const std::string& baseUrl);
  // A provider's key goes only to that provider (same scheme, host and
  // port as its base address), and never over plain HTTP to a host that is
  // not local.
  static bool chavePodeIrPara(const std::string& baseUrl, const std::string& endereco);
};

} // namespace zerezi
