#pragma once
// The rules of the team settings tab that need no screen: how the detail
// reads as choices, and the ceiling as typed.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace zerezi::ajustes {

// Hours of silence offered, in order: 0 (on), 8, 168 (a week), -1 (always).
inline constexpr int kHorasDeSilencio[] = {0, 8, 168, -1};

// The current silence choice of a team detail at `agora` (seconds since the
// epoch): 0 when not silenced, -1 without end, 168 when it ends more than 8 h
// from now, else 8.
int silencioAtual(const nlohmann::json& detalhe, std::int64_t agora);

// A permission's value as the tab shows it: "todos", else "admins" (absent
// and unknown values included).
std::string valorDaPermissao(const nlohmann::json& detalhe, std::string_view chave);

// The ceiling typed by the person: a whole number ≥ 0, spaces around it
// ignored; none for anything else (separators, letters, signs, blanks,
// figures past the largest number), so nothing is sent that would quietly
// lift the ceiling.
std::optional<std::int64_t> lerTeto(std::string_view texto);

// Spaces, tabs and line breaks off both ends.
std::string aparado(std::string_view texto);

} // namespace zerezi::ajustes
