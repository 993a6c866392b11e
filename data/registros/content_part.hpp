#pragma once
// One part of a message's content. Immutable: copies share one body, so the
// JSON text of a part is encoded at most once however often its message is
// written while an answer streams.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace zerezi {

class ContentPart {
public:
  struct Campos {
    std::optional<std::string> text;
    std::string type;
    std::optional<std::string> path;
    std::optional<std::string> mime;
    std::optional<std::int64_t> remoteIndex;
    std::optional<std::string> cloudId;
    std::string storage = "local"; // "local", "cloud" or "remoto"
    bool sensitive = false;
    std::optional<std::string> fonte;
    std::optional<std::string> nome;
    std::optional<std::int64_t> tamanho;
    bool lido = false;
    std::optional<std::string> motivo;
    // A part of a kind this version does not know (written by a newer one):
    // its JSON as read, written back unchanged so a save loses none of it.
    std::optional<std::string> original;

    friend bool operator==(const Campos&, const Campos&) = default;
  };

  // The general constructor: documents, server files, deleted media.
  explicit ContentPart(Campos campos);

  static ContentPart text(std::string text);
  static ContentPart image(std::string mime, std::string path, std::optional<std::string> cloudId = {},
                           std::optional<std::string> fonte = {}, std::optional<std::string> nome = {},
                           std::optional<std::int64_t> remoteIndex = {}, bool sensitive = false,
                           std::string storage = "local");
  static ContentPart metadado(std::string text, std::string type,
                              std::optional<std::int64_t> tamanho = {});
  static ContentPart videoGerado(const nlohmann::ordered_json& info,
                                 std::optional<std::string> path = {}, bool sensitive = false);
  // Stored ratings are only "up" or "down".
  static ContentPart responseFeedback(std::string_view rating, std::string_view reason = {});

  // Raises ErroDeRegistro only when `remote_index` or `tamanho` holds a
  // value that is not a number.
  static ContentPart fromJson(const nlohmann::ordered_json& objeto);
  nlohmann::ordered_json toJson() const;
  const std::string& jsonCodificado() const;

  const Campos& campos() const { return c_->campos; }
  const std::optional<std::string>& text() const { return c_->campos.text; }
  const std::string& type() const { return c_->campos.type; }
  const std::optional<std::string>& path() const { return c_->campos.path; }
  const std::optional<std::string>& mime() const { return c_->campos.mime; }
  const std::optional<std::int64_t>& remoteIndex() const { return c_->campos.remoteIndex; }
  const std::optional<std::string>& cloudId() const { return c_->campos.cloudId; }
  const std::string& storage() const { return c_->campos.storage; }
  bool sensitive() const { return c_->campos.sensitive; }
  const std::optional<std::string>& fonte() const { return c_->campos.fonte; }
  const std::optional<std::string>& nome() const { return c_->campos.nome; }
  const std::optional<std::int64_t>& tamanho() const { return c_->campos.tamanho; }
  bool lido() const { return c_->campos.lido; }
  const std::optional<std::string>& motivo() const { return c_->campos.motivo; }

  bool naNuvem() const;
  // Where a document's extracted text is written.
  std::string caminhoDoTexto() const;
  // For "video_gerado": the information decoded from `motivo`; otherwise an empty object.
  nlohmann::ordered_json infoDoVideo() const;

  // The same part object (copies of one part share it).
  bool mesmoObjeto(const ContentPart& outro) const { return c_ == outro.c_; }
  friend bool operator==(const ContentPart& a, const ContentPart& b) {
    return a.c_ == b.c_ || a.c_->campos == b.c_->campos;
  }

private:
  struct Corpo {
    Corpo() = default;
    explicit Corpo(Campos&& c) : campos(std::move(c)) {}
    Campos campos;
    mutable std::once_flag codificado;
    mutable std::string json;
  };
  explicit ContentPart(std::shared_ptr<const Corpo> corpo) : c_(std::move(corpo)) {}
  std::shared_ptr<const Corpo> c_;
};

} // namespace zerezi
