#pragma once
// The pocket server: an OpenAI-compatible chat endpoint on the phone's
// loopback that forwards each request over the bridge to the computer.
#include <memory>
#include <optional>
#include <string>

#include "base/tarefa.hpp"

namespace zerezi {

class PonteDoCelular;

class ServidorDeBolso {
public:
  explicit ServidorDeBolso(PonteDoCelular& ponte);
  ~ServidorDeBolso();
  ServidorDeBolso(const ServidorDeBolso&) = delete;
  ServidorDeBolso& operator=(const ServidorDeBolso&) = delete;

  // Listens on 127.0.0.1, port 47817 or else a free one; a second call
  // does nothing.
  base::Tarefa<void> ligar();
  void desligar();
  std::optional<int> porta() const;
  // "ponte-" + 32 base64url characters; made once, never stored.
  const std::string& chave() const { return chave_; }
  // The person's text for a computer that cannot answer: `motivo` "motor"
  // (its local AI is off), "revogado", or anything else.
  static std::string textoOffline(const std::string& nome, const std::string& motivo);

  struct Interno;

private:
  PonteDoCelular& ponte_;
  std::string chave_;
  std::unique_ptr<Interno> d_;
};

} // namespace zerezi
