#pragma once
// The counts a test runner prints at its end, read from its output.
#include <string_view>

namespace zerezi {

struct ResumoTestes {
  int passaram = 0;
  int falharam = 0;
  int ignorados = 0;
  bool sucesso = false; // something passed and nothing failed
  bool operator==(const ResumoTestes&) const = default;
};

struct LeitorResultadoTestes {
  // "12 passed, 1 failed, 2 skipped" (and the Portuguese words); a final
  // "+12 -1" pair overrides the first two.
  static ResumoTestes analisar(std::string_view texto);
};

} // namespace zerezi
