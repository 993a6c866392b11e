#pragma once
// The images, files and links of a room's messages, newest first, for the
// room's profile panel. Built anew each time it is shown; never kept.
#include <cstddef>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace zerezi {

// One message of the room: its attachment objects and its text.
struct EntradaDeMidias {
  nlohmann::json anexos = nlohmann::json::array();
  std::string texto;
};

struct MidiasDaConversa {
  std::vector<nlohmann::json> imagens;  // attachments whose `tipo` begins with "image/"
  std::vector<nlohmann::json> arquivos; // every other attachment
  std::vector<std::string> links;       // distinct web addresses of the texts

  std::size_t total() const { return imagens.size() + arquivos.size() + links.size(); }

  // `mensagens` in the room's order, oldest first.
  static MidiasDaConversa de(const std::vector<EntradaDeMidias>& mensagens);
};

} // namespace zerezi
