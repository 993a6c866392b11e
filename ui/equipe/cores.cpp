#include "ui/equipe/cores.hpp"

namespace zerezi {

// Placeholders until the colours are completed.
const std::array<CorRgb, 8> kCoresDasPessoas{};
const std::array<const char *, 10> kCoresDasEquipes{
    "#2563EB", "#7C3AED", "#0D9488", "#DB2777", "#EA580C",
    "#16A34A", "#0891B2", "#9333EA", "#475569", "#CA8A04"};
std::string CorRgb::hex() const { return "#000000"; }
std::size_t indiceDaCor(std::string_view) { return 0; }
CorRgb corDe(std::string_view) { return {}; }
std::optional<CorRgb> corDoHex(std::string_view) { return std::nullopt; }
CorRgb corDaEquipe(std::string_view, std::string_view) { return {}; }

} // namespace zerezi
