#pragma once
// Line coverage read from an LCOV file (coverage/lcov.info of a local
// project) and whether the file belongs to the project's last run.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zerezi {

struct CoberturaArquivo {
  std::string arquivo; // SF:
  long instrumentadas = 0; // LF:
  long atingidas = 0;      // LH:
  // hit × 100 / instrumented; 0 without instrumented lines.
  double percentual() const { return instrumentadas > 0 ? atingidas * 100.0 / instrumentadas : 0.0; }
  bool operator==(const CoberturaArquivo&) const = default;
};

struct LeitorLcov {
  // One record per "end_of_record" that follows an SF: line, in file order.
  static std::vector<CoberturaArquivo> analisar(std::string_view texto);
};

namespace area_trabalho {

inline constexpr std::uintmax_t kMaiorArquivoLcov = 5u * 1024 * 1024;

// Lines hit over instrumented lines of every record, in percent; none
// when nothing was instrumented.
std::optional<double> coberturaTotal(const std::vector<CoberturaArquivo>& registros);

// A coverage file written from 2 s before the run started to 5 s after it
// ended (`fim` none: still running, `agora` counts) belongs to it. Times in
// milliseconds since the epoch.
bool coberturaDaExecucao(std::int64_t modificadoEm, std::int64_t inicio, std::optional<std::int64_t> fim,
                         std::int64_t agora);

} // namespace area_trabalho
} // namespace zerezi
