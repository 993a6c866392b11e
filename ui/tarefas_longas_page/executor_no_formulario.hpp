#pragma once
// The configuration the executor dialog's fields make: a new executor's id
// from its name and the time, and the token's key.
#include <cstdint>
#include <optional>
#include <string>

#include "core/missoes/executores_externos.hpp"

namespace zerezi {

struct FormularioDoExecutor {
  std::string nome;     // trimmed
  std::string endpoint; // trimmed
  std::string token;    // as typed
  bool redePermitida = false;
};

// "Meu Build!" → "meu-build"; "executor" when nothing is left.
std::string slugDoExecutor(const std::string& nome);
// `atual`: the executor being edited (keeps its id and token key); none adds
// one whose id is "external." + slug + "." + `agoraMs`.
ConfiguracaoExecutorExterno configuracaoDoFormulario(const FormularioDoExecutor& f,
                                                     const std::optional<ConfiguracaoExecutorExterno>& atual,
                                                     std::int64_t agoraMs);

} // namespace zerezi
