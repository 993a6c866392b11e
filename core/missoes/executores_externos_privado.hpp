#pragma once
// What the executor files share and nobody else needs.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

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

// The list under `chave` of a state file whose schema is `esquema` (empty when
// absent); none when the file does not exist. Raises `incompativel` for
// another schema or a list that is not one, and on a read failure.
std::optional<nlohmann::ordered_json> listaDoArquivoDosExecutores(const std::string& caminho, const char* esquema,
                                                                  const char* chave, const std::string& incompativel);

// Logs why a state file was not loaded and copies it aside; never fails.
base::Tarefa<void> preservarArquivoDosExecutores(std::string caminho, std::string motivo);

} // namespace zerezi
