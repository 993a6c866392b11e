#pragma once
// Where secrets live: the desktop keyring, never the settings file.
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "base/tarefa.hpp"

namespace zerezi {

// A secret could not be kept (or, for a few reads, read).
class CofreIndisponivel : public std::runtime_error {
public:
  explicit CofreIndisponivel(std::string motivo)
      : std::runtime_error("cofre indisponível: " + motivo), motivo_(std::move(motivo)) {}
  const std::string& motivo() const noexcept { return motivo_; }

private:
  std::string motivo_;
};

// The secret store's own failure (no keyring, locked, refused).
class ErroDoCofre : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class CofreSeguro {
public:
  virtual ~CofreSeguro() = default;
  // Nothing when the key is absent; ErroDoCofre when the store fails.
  virtual base::Tarefa<std::optional<std::string>> ler(std::string chave) = 0;
  virtual base::Tarefa<void> gravar(std::string chave, std::string valor) = 0;
  virtual base::Tarefa<void> apagar(std::string chave) = 0;
};

// The keyring through the Secret Service, one attribute holding the key.
class CofreSeguroDaPlataforma : public CofreSeguro {
public:
  base::Tarefa<std::optional<std::string>> ler(std::string chave) override;
  base::Tarefa<void> gravar(std::string chave, std::string valor) override;
  base::Tarefa<void> apagar(std::string chave) override;
};

std::unique_ptr<CofreSeguro> criarCofreDaPlataforma();

} // namespace zerezi
