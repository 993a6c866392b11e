#include "core/missoes/hardware_tarefa_longa.hpp"

#include <algorithm>
#include <sstream>

#include "core/terminal/comando_projeto.hpp"
#include "core/terminal/terminal.hpp"

namespace zerezi {

namespace {

// Whatever the host's login shell is.
constexpr const char* kSondaDoHardware =
    "/bin/sh -c 'n=$(getconf _NPROCESSORS_ONLN 2>/dev/null || nproc 2>/dev/null || echo x); "
    "m=$(awk \"/^MemTotal:/ {print int(\\$2 / 1024)}\" /proc/meminfo 2>/dev/null); printf \"%s %s\\n\" \"$n\" \"$m\"'";

} // namespace

HardwareTarefaLonga hardwareDaSondaSsh(const std::string& saida) {
  std::istringstream in(saida);
  std::string nucleos, memoria, sobra;
  if (!(in >> nucleos >> memoria) || (in >> sobra)) return {};
  auto inteiro = [](const std::string& s) -> std::optional<long long> {
    if (s.empty() || s.size() > 12 || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return std::nullopt;
    return std::stoll(s);
  };
  const auto n = inteiro(nucleos);
  const auto m = inteiro(memoria);
  if (!n || !m || *n < 1 || *m < 1) return {};
  return {.nucleos = static_cast<int>(std::clamp<long long>(*n, 1, 4096)),
          .memoriaMb = std::clamp<long long>(*m, 512, 16'777'216),
          .medido = true};
}

base::Tarefa<HardwareTarefaLonga> detectarHardwareSshTarefaLonga(ClienteSsh* cliente) {
  if (!cliente || !cliente->aberto()) co_return HardwareTarefaLonga{};
  try {
    // 5 s: a host that does not answer gets the default record.
    std::shared_ptr<ClienteSsh> semDono(std::shared_ptr<ClienteSsh>{}, cliente);
    auto rodar = executarNoHostComPrazo(std::move(semDono), kSondaDoHardware, std::chrono::seconds(5));
    const ResultadoDoComandoProjeto r = co_await std::move(rodar);
    if (r.status != 0) co_return HardwareTarefaLonga{};
    co_return hardwareDaSondaSsh(r.saida);
  } catch (const std::exception&) {
    co_return HardwareTarefaLonga{};
  }
}

// ---- short local commands ----
base::Tarefa<std::optional<std::string>> comandoHardware(std::string, std::vector<std::string>) {
  co_return std::nullopt;
}
// ---- end of the short local commands ----

} // namespace zerezi
