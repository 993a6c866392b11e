#pragma once
// Records of the maker's account service as it returns them.
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace zerezi {

// The signed-in account.
struct ZuAccount {
  std::string id;
  std::string email;
  std::string nome;
  std::string role;
  std::string plan;
  std::string avatarUrl;
  std::optional<std::int64_t> conversationCount;
  // `features.zu_mode`: the account may use ZU mode.
  bool zuMode = false;
  // The whole map as the service sent it (serialised), for keys read later.
  std::string bruto = "{}";

  // Lenient: missing keys take their defaults.
  static ZuAccount fromJson(const nlohmann::json& mapa);
  nlohmann::json toJson() const;
};

// A conversation as the service stores it (times in seconds).
struct ZuConversation {
  std::string id;
  std::string clientId;
  std::string title;
  std::int64_t revision = 0;
  std::int64_t createdAt = 0;
  std::int64_t updatedAt = 0;
  std::string messagesJson = "[]";
  std::string bruto = "{}";

  static ZuConversation fromJson(const nlohmann::json& mapa);
};

} // namespace zerezi
