#pragma once
// A conversation read from another assistant's session log.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zerezi {

struct ConversaDeFora {
  std::string fonteId;
  std::string pasta;
  std::string titulo;
  std::string arquivo;
  std::string chaveEstavel;
  std::int64_t quando = 0; // file time, ms
  std::vector<std::pair<std::string, std::string>> mensagens; // (role, text)
};

} // namespace zerezi
