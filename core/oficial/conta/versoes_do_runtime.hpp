#pragma once
// Installed and published versions of the coding-agent tools.
#include <optional>
#include <string>
#include <string_view>

#include "base/tarefa.hpp"

namespace zerezi {

struct VerificacaoDeVersao {
  bool atualizacaoDisponivel = false;
  std::string instalada; // numeric, "" when unknown
  std::string ultima;    // numeric, "" when unknown
};

// The first "major.minor.patch" in the text, or "".
std::string versaoNumerica(std::string_view texto);
// Negative, 0 or positive; 0 also when either side has no version.
int compararVersoes(std::string_view a, std::string_view b);
// The npm package the tool publishes, none for muse and unknown ids.
std::optional<std::string> pacoteNpmOficial(std::string_view id);

// The registry asked for published versions; tests point it at loopback.
std::string& enderecoDoRegistroNpm();

// These never fail: a failure is the empty text.
// The tool's own `--version` text (shortened), "" when missing or failing.
base::Tarefa<std::string> versaoInstaladaDoRuntime(std::string id);
base::Tarefa<std::string> ultimaVersaoPublicada(std::string id);
base::Tarefa<VerificacaoDeVersao> conferirVersao(std::string id);

} // namespace zerezi
