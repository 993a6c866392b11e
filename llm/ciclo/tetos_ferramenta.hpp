#pragma once
// The ceilings of one turn's tool loop: rounds, rounds without progress and
// time, by endpoint, usage mode and the provider's own overrides.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "llm/entorno/endereco_local.hpp"

namespace zerezi {

class ProviderProfile;

enum class ModoDeUso { chat, code };

// "ModoDeUso.chat", "ModoDeUso.code".
std::string paraTexto(ModoDeUso modo);

struct TetosFerramenta {
  int voltas = 0;
  int recuperacoes = 0; // always 0; kept for the text form
  int semProgresso = 0;
  std::chrono::milliseconds duracao{0};

  std::string texto() const;
  friend bool operator==(const TetosFerramenta&, const TetosFerramenta&) = default;
};

namespace tetos_ferramenta {
inline constexpr TetosFerramenta kLocal{8, 0, 4, std::chrono::seconds(480)};
inline constexpr TetosFerramenta kCodigo{200, 0, 8, std::chrono::seconds(2700)};
inline constexpr TetosFerramenta kGeral{60, 0, 6, std::chrono::seconds(900)};
} // namespace tetos_ferramenta

// `duracao` is the provider's cycle time and `voltas` its round override,
// each absent when not set; a zero or negative override keeps the preset.
// The rounds without progress always come from the preset.
TetosFerramenta tetosPara(std::string_view endereco, std::optional<std::chrono::milliseconds> duracao, ModoDeUso uso,
                          std::optional<int> voltas);
// The ceilings of a turn on this provider: "runtime://<id>" through an
// official client account, else its address, with the cycle minutes and the
// round override the person set on it.
TetosFerramenta tetosDoPerfil(const ProviderProfile& perfil, ModoDeUso uso);

} // namespace zerezi
