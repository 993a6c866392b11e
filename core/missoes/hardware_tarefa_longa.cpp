#include "core/missoes/hardware_tarefa_longa.hpp"

#include <glib.h>

#include <algorithm>
#include <chrono>
#include <sstream>

#include "base/processo.hpp"
#include "core/terminal/comando_projeto.hpp"
#include "core/terminal/terminal.hpp"

namespace zerezi {

namespace {

// The host's login shell runs it: POSIX sh on Linux, sysctl on the BSDs and macOS.
constexpr const char* kSondaDoHardware =
    "cores=$(getconf _NPROCESSORS_ONLN 2>/dev/null || sysctl -n hw.ncpu 2>/dev/null)\n"
    "if [ -r /proc/meminfo ]; then\n"
    "  ram=$(awk '/^MemTotal:/ {printf \"%d\", $2/1024}' /proc/meminfo)\n"
    "else\n"
    "  bytes=$(sysctl -n hw.memsize 2>/dev/null)\n"
    "  ram=$((bytes / 1048576))\n"
    "fi\n"
    "printf '%s %s\\n' \"$cores\" \"$ram\"\n";

// Opening, both streams and the end together: a host that does not answer
// gets the reserve record, never a stuck start.
constexpr std::chrono::seconds kPrazoDaSonda{13};
constexpr std::size_t kTetoDaSonda = 512;

constexpr std::chrono::milliseconds kPrazoDoComando{4000};
// df, xprop and nvidia-smi print a few lines; more is a misbehaving program.
constexpr std::size_t kTetoDoComando = 256 * 1024;

std::optional<long long> inteiroDaSonda(const std::string& s) {
  const bool sinal = !s.empty() && s[0] == '-';
  const auto digitos = s.substr(sinal ? 1 : 0);
  if (digitos.empty() || digitos.size() > 15 ||
      !std::all_of(digitos.begin(), digitos.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  return std::stoll(s);
}

} // namespace

HardwareTarefaLonga lerHardwareTarefaLonga(const std::string& texto) {
  std::istringstream in(texto);
  std::string nucleos, memoria, sobra;
  if (!(in >> nucleos >> memoria) || (in >> sobra)) return kHardwareDeReserva;
  const auto n = inteiroDaSonda(nucleos);
  const auto m = inteiroDaSonda(memoria);
  if (!n || !m || *n < 1 || *n > 4096 || *m < 512) return kHardwareDeReserva;
  return {.nucleos = static_cast<int>(*n), .memoriaMb = *m, .medido = true};
}

base::Tarefa<HardwareTarefaLonga> detectarHardwareSshTarefaLonga(ClienteSsh* cliente) {
  if (!cliente || !cliente->aberto()) co_return kHardwareDeReserva;
  try {
    std::shared_ptr<ClienteSsh> semDono(std::shared_ptr<ClienteSsh>{}, cliente);
    auto rodar = executarNoHostComPrazo(std::move(semDono), kSondaDoHardware, kPrazoDaSonda, kTetoDaSonda);
    const ResultadoDoComandoProjeto r = co_await std::move(rodar);
    if (r.status != 0) co_return kHardwareDeReserva;
    // Malformed bytes become U+FFFD, which then fails the number check.
    gchar* valido = g_utf8_make_valid(r.saida.data(), static_cast<gssize>(r.saida.size()));
    const std::string texto = valido;
    g_free(valido);
    co_return lerHardwareTarefaLonga(texto);
  } catch (const std::exception&) {
    co_return kHardwareDeReserva;
  }
}

base::Tarefa<std::optional<std::string>> comandoHardware(std::string executavel, std::vector<std::string> argumentos) {
  argumentos.insert(argumentos.begin(), std::move(executavel));
  // Shared with the reading thread, which may outlive a frame destroyed mid-wait.
  struct Lido {
    std::string texto;
    bool demais = false;
  };
  auto lido = std::make_shared<Lido>();
  base::ResultadoPorLinhas r;
  try {
    auto rodar = base::executarProcessoPorLinhas(
        std::move(argumentos), {},
        [lido](std::string linha) {
          if (lido->texto.size() + linha.size() + 1 > kTetoDoComando) {
            lido->demais = true;
            return false;
          }
          lido->texto += linha;
          lido->texto += '\n';
          return true;
        },
        kPrazoDoComando);
    r = co_await std::move(rodar);
  } catch (const std::exception&) {
    co_return std::nullopt;
  }
  if (lido->demais || r.expirou || !r.status || *r.status != 0) co_return std::nullopt;
  const std::string* saida = &lido->texto;
  if (!g_utf8_validate(saida->data(), static_cast<gssize>(saida->size()), nullptr)) co_return std::nullopt;
  co_return *saida;
}

} // namespace zerezi
