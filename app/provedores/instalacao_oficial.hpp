#pragma once
// The texts of the official tool's install dialog that follow the clock.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace zerezi {

// 1 with a small reported fraction, 3 from 0.9, 2 while the installer
// reports steps without one.
int etapaDaInstalacao(std::optional<double> fracao);
// "mm:ss", whole minutes and the remaining seconds.
std::string tempoDaInstalacao(std::chrono::milliseconds d);
// "<elapsed> decorrido · ~<remaining> restante", or "… · Finalizando…" once
// the tool's expected time has run out; translated.
std::string linhaDoTempoDaInstalacao(std::chrono::milliseconds decorrido, std::string_view runtimeId);

} // namespace zerezi
