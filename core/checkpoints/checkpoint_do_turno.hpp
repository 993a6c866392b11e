#pragma once
// The record of the files one AI turn touched, as a task run keeps it under
// "checkpoint": what the cards read of it and the two tests the undo offer
// rests on.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace zerezi {

// Content read for the vault (a before state, a target) passed the 8 MiB
// limit; callers let it pass unchanged.
class LeituraDoCheckpointExcedida : public std::runtime_error {
public:
  LeituraDoCheckpointExcedida();
};

inline constexpr std::size_t kLimiteDoCheckpoint = 8388608;

struct ArquivoDoCheckpoint {
  std::string caminho;
  std::string caminhoDestino;
  std::string referencia;
  bool existia = false;
  std::string hashAntes;
  std::string hashDepois;        // "-" when the turn deleted the file
  std::string hashDestinoDepois;
  std::optional<int> modoAntesPosix;
  std::optional<int> modoDepoisPosix;
  bool restaurado = false;
  std::string revisao = "pendente";
  std::vector<std::string> trechosAceitos;
  std::string erro;

  // Throws std::invalid_argument("invalid_checkpoint_modes") for a mode
  // that is not an integer 0..511.
  static ArquivoDoCheckpoint fromJson(const nlohmann::ordered_json& mapa);
  // Optional keys only when they hold something.
  nlohmann::ordered_json toJson() const;
  // Whether the turn changed this file (content, destination or mode).
  bool foiAlterado() const;
};

struct CheckpointDoTurno {
  std::string id;
  std::int64_t criadoEm = 0;
  std::string estado = "ativo";
  std::vector<ArquivoDoCheckpoint> arquivos;
  std::optional<std::int64_t> restauradoEm;

  // None for a value that is not an object, an empty id or a malformed field.
  static std::optional<CheckpointDoTurno> fromJson(const nlohmann::ordered_json& valor);
  nlohmann::ordered_json toJson() const;
  bool podeDesfazer() const;
};

} // namespace zerezi
