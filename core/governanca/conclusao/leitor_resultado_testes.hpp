#pragma once
// The counts a test runner prints at its end, read from any output.
#include <optional>
#include <string_view>

namespace zerezi {

struct ResumoTestes {
  int passaram = 0;
  int falharam = 0;
  int pulados = 0;
  // Exit code 0 and either "all tests passed" or nothing failed.
  bool sucesso = false;
  bool operator==(const ResumoTestes&) const = default;
};

struct LeitorResultadoTestes {
  // "12 passed, 1 failed, 2 skipped" (and the Portuguese words); a final
  // "+12 -1" pair overrides the first two. Without `codigoSaida` a run never
  // counts as a success.
  static ResumoTestes analisar(std::string_view saida, std::optional<int> codigoSaida = std::nullopt);
};

} // namespace zerezi
