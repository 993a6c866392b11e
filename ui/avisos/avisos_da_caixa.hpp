#pragma once
// What the notices page makes of the notices the account service sends:
// read flags, kinds, age groups and relative ages. Plain functions, so the
// page's rules are checked without a display.
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace zerezi::avisos {

// Only the value true counts as read.
bool lido(const nlohmann::json& aviso);
// The text form of a member: texts as they are, numbers and the rest as
// JSON, absent or null as the empty text.
std::string textoDe(const nlohmann::json& aviso, const char* campo);
// `criado_em` in whole seconds (a fraction dropped); 0 when it is no number.
std::int64_t criadoEm(const nlohmann::json& aviso);

// The notices shown: all, or only the unread ones, in the order received.
nlohmann::json visiveis(const nlohmann::json& avisos, bool soNaoLidas);
bool temNaoLido(const nlohmann::json& avisos);

// The group label in Portuguese ("Hoje", "Ontem", "Esta semana", "Este mês",
// "Mais antigos"), from whole days between `segundos` and `agora`.
const char* grupo(std::int64_t segundos, std::int64_t agora);
// "há N min", "há N h", "há N d", else the local "dd/MM" of the notice.
std::string quando(std::int64_t segundos, std::int64_t agora);

// A kind's icon name and colour (0xRRGGBB); no colour: the muted text colour.
struct EstiloDoTipo {
  const char* icone;
  std::optional<std::uint32_t> cor;
};
EstiloDoTipo estiloDoTipo(const std::string& tipo);

inline constexpr std::uint32_t kCorDoNaoLido = 0x2563EB;

} // namespace zerezi::avisos
