#pragma once
// What the executor files share and nobody else needs.
#include <optional>
#include <string>

#include "base/tarefa.hpp"

namespace zerezi {

// An address as the executor checks read it: the scheme in lower case.
struct UriDoExecutor {
  std::string esquema;
  std::string host;
  int porta = -1;
  std::string caminho;
};
// None for a malformed address.
std::optional<UriDoExecutor> lerUriDoExecutor(const std::string& texto);

// The hosts plain http may go to.
bool hostDoProprioAparelho(const std::string& host);

// Reads a whole state file; none when it does not exist.
std::optional<std::string> lerArquivoDosExecutores(const std::string& caminho);

// Logs why a state file was not loaded and copies it aside; never fails.
base::Tarefa<void> preservarArquivoDosExecutores(std::string caminho, std::string motivo);

} // namespace zerezi
