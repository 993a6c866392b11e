#pragma once
// One chat conversation of the local library: one row of `conversations`.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/registros/linha.hpp"

namespace zerezi {

class Conversation {
public:
  Conversation(std::string id, std::string conta, std::string providerId, std::string model,
               std::string title, std::int64_t createdAt, std::int64_t updatedAt);

  // Raises ErroDeRegistro for a row without `id` or with a value of the wrong kind.
  static Conversation fromRow(const Linha& linha);
  Linha toRow() const;
  // The columns of toRow, in the order inserts list them.
  static const std::vector<std::string>& colunas();

  const std::string& id() const { return id_; }

  std::string title;
  std::string providerId;
  std::string model;
  std::optional<std::string> remoteId;
  std::string systemPrompt;
  std::optional<double> temperature;
  std::int64_t revision = 0;
  bool pinned = false;
  std::string syncState = "local"; // "local" or "synced"
  bool tituladaPorIa = false;
  std::string thinking = "auto";
  bool web = false;
  std::string webMode = "auto"; // "auto", "on" or "off"
  bool vision = true;
  bool zu = false;
  bool codigo = false;
  std::string projeto;
  std::string conta; // '' while nobody owns it
  bool sincroniza = true;
  std::string origem;
  std::string origemRemota;
  bool segundoPlano = false;
  std::string conversaPaiId;
  std::string estadoSegundoPlano; // "", "rodando", "pausada", "interrompida", "cancelada"
  std::int64_t createdAt = 0;
  std::int64_t updatedAt = 0;

  friend bool operator==(const Conversation&, const Conversation&) = default;

private:
  std::string id_;
};

} // namespace zerezi
