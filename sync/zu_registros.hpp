#pragma once
// Records of the maker's account service as it returns them. Readers are
// lenient about absent keys and strict about wrongly typed numbers and flags:
// those raise ErroDeRegistro.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "data/registros/content_part.hpp"
#include "data/registros/web_source.hpp"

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

// A file of the account's cloud attached to a message.
struct ZuCloudFile {
  std::string id;
  std::string name = "arquivo";
  std::string mime = "application/octet-stream";
  std::int64_t size = 0;
  std::int64_t index = 0;
  bool isImage = false;
  bool sensitive = false;
  // SHA-256 of the content (64 lower-case hex digits), empty when the service
  // sent none or a malformed one.
  std::string sha256;
  // The `video` object (JSON text), kept only when its id is 32 lower-case
  // hex digits.
  std::optional<std::string> video;

  static ZuCloudFile fromJson(const nlohmann::json& mapa);
};

// What a generated video that arrived with a message looks like locally.
nlohmann::ordered_json infoDoVideoSincronizado(const nlohmann::json& video, const ZuCloudFile& arquivo);

// One message of a server conversation (times in seconds).
struct ZuMessage {
  std::vector<ContentPart> metadataParts;
  std::string parentId;
  std::string id;
  std::string role = "user";
  std::string content;
  std::string model;
  std::int64_t createdAt = 0;
  // Inline images only; the three lists run in parallel.
  std::vector<std::string> images;
  std::vector<std::int64_t> imageIndexes;
  std::vector<bool> imageSensitive;
  std::vector<std::int64_t> deletedMedia;
  std::vector<ZuCloudFile> files;
  std::vector<WebSource> sources;

  static ZuMessage fromJson(const nlohmann::json& mapa);
};

// A memory of the person as the service stores it (times in milliseconds).
struct ZuMemory {
  std::string id;
  std::string texto;
  bool ativa = true;
  bool automatica = false;
  std::string origem = "da sua conta";
  std::int64_t revisao = 0;
  std::int64_t createdAt = 0;
  std::int64_t updatedAt = 0;

  static ZuMemory fromJson(const nlohmann::json& mapa);
};

// The reply of a sign-in.
struct ZuSessao {
  std::string apiKey;
  std::string email;

  static ZuSessao fromJson(const nlohmann::json& mapa);
};

// A conversation deleted on the service (time in seconds).
struct ZuDeletedConversation {
  std::string id;
  std::string clientId;
  std::int64_t deletedAt = 0;

  static ZuDeletedConversation fromJson(const nlohmann::json& mapa);
};

// One event of the service's event stream.
class ZuEvent {
public:
  ZuEvent(std::string nome, nlohmann::json data);

  const std::string& nome() const { return nome_; }
  const nlohmann::json& data() const { return *data_; }
  // Read from the data each time: empty and 0 when absent.
  std::string id() const;
  std::int64_t revision() const;

private:
  std::string nome_;
  std::shared_ptr<const nlohmann::json> data_;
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
  std::vector<ZuMessage> messages;
  // The `messages` list as sent; every element is an object.
  std::string messagesJson = "[]";
  std::string bruto = "{}";

  static ZuConversation fromJson(const nlohmann::json& mapa);
};

// One page of the conversation list with the deletions since the last page.
struct ZuPage {
  std::vector<ZuConversation> conversations;
  std::optional<std::string> nextCursor;
  bool hasMore = false;
  std::vector<ZuDeletedConversation> deleted;

  static ZuPage fromJson(const nlohmann::json& mapa);
};

} // namespace zerezi
