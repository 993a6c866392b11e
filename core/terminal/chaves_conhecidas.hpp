#pragma once
// The SSH host keys the person trusted: for each "host:porta", one
// fingerprint per key type ("SHA256:" + unpadded Base64), trusted on first
// use and replaced only when the person accepts a changed key.
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>

#include "base/tarefa.hpp"

namespace zerezi {

enum class Reconhecimento { novo, conhecido, trocado };

// What the identity prompt is asked about.
struct DesafioDeIdentidade {
  std::string host;
  int porta = 22;
  std::string tipo;
  std::string impressao;
  std::optional<std::string> anterior;
  Reconhecimento reconhecimento = Reconhecimento::novo;
};

// The server offered a key of a known type with another fingerprint.
class IdentidadeDoServidorMudou : public std::runtime_error {
public:
  IdentidadeDoServidorMudou(std::string host, int porta, std::string tipo, std::string anterior, std::string nova);
  std::string host;
  int porta;
  std::string tipo;
  std::string anterior;
  std::string nova;
};

// A new server key refused because no one could be asked about it.
class IdentidadeNaoConfirmada : public std::runtime_error {
public:
  IdentidadeNaoConfirmada(std::string host, int porta);
  std::string host;
  int porta;
};

class ChavesConhecidas {
public:
  static ChavesConhecidas& instance();

  using Gravador = std::function<base::Tarefa<void>(std::string)>;
  // Saves `paraJson()`; installed after loading. Its failures are logged only.
  Gravador aoGravar;

  // Unreadable text is only logged, keeping what was read before it.
  void carregar(const std::optional<std::string>& texto);
  Reconhecimento conferir(const std::string& host, int porta, const std::string& tipo,
                          const std::string& impressao) const;
  std::optional<std::string> guardada(const std::string& host, int porta, const std::string& tipo) const;
  base::Tarefa<void> confiar(std::string host, int porta, std::string tipo, std::string impressao);
  std::string paraJson() const;
  static std::string chaveDe(const std::string& host, int porta);
  const std::map<std::string, std::map<std::string, std::string>>& todas() const { return chaves_; }

private:
  std::map<std::string, std::map<std::string, std::string>> chaves_;
};

// Asks the person whether to trust a key; installed by the main window only.
using PerguntaDeIdentidade = std::function<base::Tarefa<bool>(DesafioDeIdentidade)>;
PerguntaDeIdentidade& perguntaDeIdentidade();

// The host-key check of a connection and of a connection test. A known key
// is accepted; otherwise the prompt decides and a yes trusts the key. Without
// the prompt (a process other than the main window) nothing new is trusted:
// a new key raises IdentidadeNaoConfirmada, a changed one
// IdentidadeDoServidorMudou, as does a changed key the person refused.
// Answers false only when the person refused a new key.
base::Tarefa<bool> decidirIdentidade(std::string host, int porta, std::string tipo, std::string impressao);

} // namespace zerezi
