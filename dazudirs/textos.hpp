#pragma once
// The short time texts of the companion screens: how long ago, how long
// active, and when a routine runs. Translated; the numbers go in afterwards.
#include <cstdint>
#include <optional>
#include <string>

namespace zerezi {

struct RotinaDaDazudir;

// `segundos` is Unix time; `agora` defaults to the clock (tests hand it in).
std::string haQuanto(std::int64_t segundos, std::optional<std::int64_t> agora = std::nullopt);
std::string ativaHa(std::int64_t momento, std::optional<std::int64_t> agora = std::nullopt);
std::string quandoDaRotina(const RotinaDaDazudir& rotina);

} // namespace zerezi
