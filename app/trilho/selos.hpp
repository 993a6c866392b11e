#pragma once
// What the badges, avatars and the conversation header show, apart from
// their widgets.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "data/registros/modo_da_conversa.hpp"

namespace zerezi {

struct ZuAccount;

// Colours as 0xRRGGBB.
inline constexpr std::uint32_t kVermelho = 0xDC2626;
inline constexpr std::uint32_t kAmbar = 0xD97706;
inline constexpr std::uint32_t kVerde = 0x16A34A;
inline constexpr std::uint32_t kCinza = 0x6B7280;
inline constexpr std::uint32_t kAzul = 0x2563EB;
inline constexpr std::uint32_t kAzulAcinzentado = 0x607D8B;

// The account's role badge: its label (translated), colour and icon.
struct PapelDaConta {
  std::string rotulo;
  std::uint32_t cor = kVermelho;
  std::string icone;
};
// None without an account or without a role to show.
std::optional<PapelDaConta> papelDaConta(const std::optional<ZuAccount>& conta, bool souAdmin);

// A message template's status as its badge reads it (exact, case-sensitive).
struct EstadoDoModelo {
  std::string texto; // translated
  std::uint32_t cor = kAmbar;
};
EstadoDoModelo estadoDoModelo(std::string_view estado);

// What the user's avatar draws.
struct RostoDoUsuario {
  enum class Tipo { foto, inicial, icone } tipo = Tipo::icone;
  std::string inicial; // one upper-case character, for `inicial`
};
// The account's name when it is not empty, else the local name.
RostoDoUsuario rostoDoUsuario(bool temFoto, const std::optional<ZuAccount>& conta, std::string_view nomeLocal);

// The conversation header's height at a text scale.
int alturaDoCabecalho(double escalaDoTexto, bool regrasAtivas);

// The tint blended over the header: ZU mode green, else coding blue-grey.
std::optional<std::uint32_t> tintaDoCabecalho(ModoDaConversa modo);

} // namespace zerezi
