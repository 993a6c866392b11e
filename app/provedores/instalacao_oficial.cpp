#include "app/provedores/instalacao_oficial.hpp"

#include <cstdio>

#include "core/oficial/conta/conta_do_runtime.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

int etapaDaInstalacao(std::optional<double> fracao) {
  if (!fracao) return 2;
  return *fracao >= 0.9 ? 3 : 1;
}

std::string tempoDaInstalacao(std::chrono::milliseconds d) {
  const long long s = std::chrono::duration_cast<std::chrono::seconds>(d).count();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02lld:%02lld", s / 60, s % 60);
  return buf;
}

std::string linhaDoTempoDaInstalacao(std::chrono::milliseconds decorrido, std::string_view runtimeId) {
  std::string r = tempoDaInstalacao(decorrido) + " " + t("decorrido") + " · ";
  if (auto resta = tempoRestanteVisualDaInstalacao(decorrido, runtimeId))
    return r + "~" + tempoDaInstalacao(*resta) + " " + t("restante");
  return r + t("Finalizando…");
}

} // namespace zerezi
