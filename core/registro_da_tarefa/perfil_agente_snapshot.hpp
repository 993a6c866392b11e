#pragma once
// The agent profile a worker's task keeps, apart from the registry so that
// the task record stays light.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace zerezi {

enum class ModeloPerfilAgente { herdar, fixo };

inline constexpr std::int64_t kCorPerfilAgentePadrao = 0xFF5B6CFF;

// The frozen copy a worker's task keeps: later edits do not reach it.
struct PerfilAgenteSnapshot {
  std::string id;
  std::string nome;
  std::int64_t cor = kCorPerfilAgentePadrao;
  std::string descricao;
  ModeloPerfilAgente modoModelo = ModeloPerfilAgente::herdar;
  std::string provedorId;
  std::string modelo;
  // None: every tool.
  std::optional<std::vector<std::string>> ferramentasPermitidas;
  std::string systemPrompt;
  bool injetarAgentsMd = true;

  nlohmann::ordered_json toJson() const;
  // Throws std::invalid_argument for an allow-list that is no list.
  static PerfilAgenteSnapshot fromJson(const nlohmann::ordered_json& j);
  bool permiteFerramenta(const std::string& nome) const;
};

} // namespace zerezi
