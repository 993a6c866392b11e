#pragma once
// Records of the maker's account service as it returns them. Readers are
// lenient about absent keys and strict about wrongly typed numbers and flags:
// those raise ErroDeRegistro.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace zerezi {

// A label the service attaches to the account.
struct ZuRotuloConta {
  std::string id;
  std::map<std::string, std::string> nomes; // language code → text
  std::string cor;

  static ZuRotuloConta fromJson(const nlohmann::json& mapa);
  nlohmann::json toJson() const;
  std::string nome(const std::string& codigo) const;
};

// A shortcut of the account shown in the sidebar.
struct ZuAtalho {
  std::string id;
  std::string titulo;
  std::string descricao;
  std::string icone;
  std::string url;

  static ZuAtalho fromJson(const nlohmann::json& mapa);
  nlohmann::json toJson() const;
};

// The signed-in account.
struct ZuAccount {
  std::string id;
  std::string nome;
  std::string email;
  std::string role = "user";
  std::string avatarUrl;
  // `conversations`; none when the service did not say.
  std::optional<std::int64_t> conversationCount;
  std::string plan;
  // `features.zu_mode`: the account may use ZU mode.
  bool zuMode = false;
  std::int64_t mensagens = 0;
  std::int64_t limiteMensagens = 0;
  bool ilimitado = true;
  std::int64_t semana = 0;
  std::int64_t limiteSemana = 0;
  std::int64_t chamadasExternas = 0;
  std::int64_t limiteExterno = 0;
  std::vector<ZuAtalho> atalhos;
  std::string papel;
  std::vector<ZuRotuloConta> rotulos;
  // The whole map as the service sent it (serialised), for keys read later.
  std::string bruto = "{}";

  static ZuAccount fromJson(const nlohmann::json& mapa);
  nlohmann::json toJson() const;
  // What `retrato_conta` keeps; only a small inline avatar is kept.
  nlohmann::json toLocalSnapshot() const;
};

// A conversation as the service stores it (times in seconds).
struct ZuConversation {
  std::string id;
  std::string title = "Sem título";
  std::string model;
  std::int64_t createdAt = 0;
  std::int64_t updatedAt = 0;
  std::int64_t revision = 0;
  std::int64_t messageCount = 0;
  bool pinned = false;
  std::string origem;
  std::string clientId;
  // The `messages` list as sent; every element is an object.
  std::string messagesJson = "[]";
  std::string bruto = "{}";

  static ZuConversation fromJson(const nlohmann::json& mapa);
};

} // namespace zerezi
