#pragma once
// The website chats of the signed-in account as the messaging service keeps
// them: each chat is one JSON record, read with defaults and never typed.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "base/tarefa.hpp"

namespace zerezi {

class ChatsDoSite {
public:
  // GET /site: {chats: [...]}.
  static base::Tarefa<nlohmann::json> listar();
  // POST /site without an id, PATCH /site/<id> with one: {id, aviso_ia?}.
  static base::Tarefa<nlohmann::json> salvar(std::optional<std::string> id, nlohmann::json corpo);
  static base::Tarefa<void> apagar(std::string id);
  // `png` travels as standard Base64 with padding.
  static base::Tarefa<void> trocarLogo(std::string id, std::string png);
  static base::Tarefa<void> tirarLogo(std::string id);
};

namespace chat_do_site {

inline constexpr std::uint32_t kIndigo = 0x4F46E5;

// A record's `cor` as 0xRRGGBB: the first "#" dropped, the rest read as a
// hexadecimal number and its low 24 bits kept; the indigo when it does not read.
std::uint32_t corDe(std::string_view texto);

} // namespace chat_do_site

} // namespace zerezi
