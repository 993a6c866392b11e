#pragma once
// What the shared-queue engine's two files share: its clock, the guard that
// every wait re-checks, and small reads of the service's JSON.
#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "base/json_campos.hpp"

namespace zerezi {

class AppState;

namespace motor_da_fila {

inline constexpr std::chrono::milliseconds kTique{3000};
inline constexpr std::int64_t kPulsoMs = 12000;
inline constexpr std::int64_t kLeasePerdidoMs = 60000;
inline constexpr std::int64_t kOciosaMs = 60000;
inline constexpr std::size_t kOciosasPorCiclo = 2;
inline constexpr std::int64_t kDescobertaMs = 15000;

// The account's clock, so tests move the 12/15/60-s rules by hand.
std::int64_t agoraMs(AppState& s);

// What a run started under; it ends quietly once any of it moved.
struct Guarda {
  AppState* s = nullptr;
  std::uint64_t geracao = 0;
  std::string dono;
  std::optional<std::string> conta; // preparations also stop on another account
  bool vivo() const;
};
Guarda guardaDe(AppState& s, bool comConta);

// Only a turn that runs is stopped; an idle conversation is left alone.
void pararResposta(AppState& s, const std::string& id);

bool estadoEm(const nlohmann::json& item, std::initializer_list<const char*> estados);
// The text under a key, or empty for anything else.
using base::campo::texto;

} // namespace motor_da_fila
} // namespace zerezi
