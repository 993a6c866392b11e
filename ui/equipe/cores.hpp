#pragma once
// The stable colour of a person and of a team, and team colours read from
// their hex text. Pure functions, without GTK.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zerezi {

struct CorRgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  // "#RRGGBB", upper case.
  std::string hex() const;
  friend bool operator==(const CorRgb&, const CorRgb&) = default;
};

// The eight person colours, indexed by corDe's hash.
extern const std::array<CorRgb, 8> kCoresDasPessoas;
// The team colours offered by the colour chooser, in order ("#2563EB"…).
extern const std::array<const char*, 10> kCoresDasEquipes;

// The person colour of a text: 31·h + each UTF-16 code unit, modulo 2^31,
// then modulo 8 into the palette.
std::size_t indiceDaCor(std::string_view texto);
CorRgb corDe(std::string_view texto);

// "#RRGGBB" (every "#" removed, spaces trimmed, exactly six hex digits); none
// otherwise.
std::optional<CorRgb> corDoHex(std::string_view texto);
// The team's colour when it reads, else the person colour of the seed.
CorRgb corDaEquipe(std::string_view semente, std::string_view cor);

} // namespace zerezi
