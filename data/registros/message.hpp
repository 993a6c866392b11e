#pragma once
// One message of a conversation: one row of `messages`.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "data/registros/acao_da_ia.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/linha.hpp"
#include "data/registros/tarefa/execucao_da_tarefa.hpp"
#include "data/registros/valor_json.hpp"
#include "data/registros/web_source.hpp"

namespace zerezi {

// Read-only view of the author a shared chat attaches to a message.
class AutorDaMensagem {
public:
  explicit AutorDaMensagem(ValorJson mapa);

  std::string id() const;
  std::string sid() const;
  std::string fid() const;
  std::string nome() const;
  std::string foto() const;
  bool aviso() const;
  // The whole map, with the keys shared chats read directly (such as `ordem`).
  const nlohmann::ordered_json& mapa() const { return mapa_.json(); }

private:
  ValorJson mapa_;
};

class Message {
public:
  Message(std::string id, std::string conversationId, std::string role, std::vector<ContentPart> parts,
          std::int64_t createdAt, std::int64_t updatedAt);

  // Raises ErroDeRegistro for a row without `id` or `conversation_id`, a
  // `content_json` that is not text, or a wrongly typed column. Undecodable
  // JSON columns fall back instead.
  static Message fromRow(const Linha& linha);
  // The same read over the values of one row in the order of colunas()
  // (NULL for a missing column): the database hands them by position from
  // the statement, where they lie, so each text is copied once, into the record.
  static Message fromValores(std::span<const VistaDeValor> valores);
  Linha toRow() const;
  static const std::vector<std::string>& colunas();

  const std::string& id() const { return id_; }

  std::string conversationId;
  std::optional<std::string> parentId;
  // Media generation in progress, set by the turn engine; never stored.
  std::optional<ValorJson> geracaoEmCurso;
  std::string role; // "user", "assistant", "system" or "summary"
  std::vector<ContentPart> parts;
  std::string reasoning;
  // "completed", "streaming", "queued", "failed", "cancelled" or "blocked"
  std::string status = "completed";
  std::string model;
  std::optional<std::string> error;
  std::optional<std::int64_t> tokensIn;
  std::optional<std::int64_t> tokensOut;
  std::vector<WebSource> sources;
  std::vector<AcaoDaIa> acoes;
  std::optional<ExecucaoDaTarefa> execucao;
  bool compacted = false;
  std::optional<std::int64_t> duracaoMs;
  std::int64_t createdAt = 0;
  std::int64_t updatedAt = 0;
  std::string syncState = "local";

  // The "text" parts joined with line breaks, trimmed at both ends.
  std::string text() const;
  std::vector<ContentPart> images() const;
  std::vector<ContentPart> docs() const;
  bool naFila() const { return status == "queued"; }
  std::optional<std::int64_t> tokensContexto() const;
  std::optional<AutorDaMensagem> autor() const;
  // "up", "down" or empty.
  std::string avaliacaoResposta() const;
  std::string motivoAvaliacaoResposta() const;

  // nullopt or a negative count only removes the recorded one.
  void registrarTokensContexto(std::optional<std::int64_t> tokens);
  void definirAutor(const nlohmann::ordered_json& mapa);

  friend bool operator==(const Message&, const Message&) = default;

private:
  std::string id_;
};

} // namespace zerezi
