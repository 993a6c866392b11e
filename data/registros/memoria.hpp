#pragma once
// One long-term memory about the user: one row of `memories`.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/registros/linha.hpp"

namespace zerezi {

class Memoria {
public:
  // What `origem` says of a memory the user typed.
  static constexpr std::string_view kOrigemDigitada = "você escreveu";

  explicit Memoria(std::string id, std::string texto = {});

  // Raises ErroDeRegistro for a row without `id` or with a wrongly typed column.
  static Memoria fromRow(const Linha& linha);
  Linha toRow() const;
  static const std::vector<std::string>& colunas();

  const std::string& id() const { return id_; }

  // The normalised text that tells duplicates apart.
  std::string chave() const;

  std::string texto;
  std::string conta; // '' while nobody owns it
  std::optional<std::string> remoteId;
  std::string origem;
  bool ativa = true;
  bool automatica = true;
  std::int64_t remoteRevision = 0;
  std::string syncState = "local"; // "local", "dirty", "synced" or "error"
  std::int64_t createdAt = 0;
  std::int64_t updatedAt = 0;

  friend bool operator==(const Memoria&, const Memoria&) = default;

private:
  std::string id_;
};

} // namespace zerezi
