#pragma once
// Resource profiles of long tasks and the limits they give on a computer.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "data/preferencias/armazem_de_preferencias.hpp"

namespace zerezi {

enum class PerfilTarefaLonga { recomendado, foco, maximo, personalizado };

const char* nomeDoPerfil(PerfilTarefaLonga perfil);
// The profile of that exact name, nothing for any other text.
std::optional<PerfilTarefaLonga> perfilDeNome(const std::string& nome);

struct HardwareTarefaLonga {
  int nucleos = 2;
  std::int64_t memoriaMb = 4096;
  bool medido = false;
  bool operator==(const HardwareTarefaLonga&) const = default;
};

// What every detection that cannot measure answers: limits stay conservative.
inline constexpr HardwareTarefaLonga kHardwareDeReserva{};

struct LimitesTarefaLonga {
  std::int64_t simultaneas = 0;
  std::int64_t processosLocais = 0;
  std::int64_t processosPorTarefa = 0;
  std::int64_t memoriaMb = 0;
  std::int64_t cpuPercentual = 0;
  std::int64_t reservaDiscoMb = 0;
  std::int64_t nice = 0;
  bool operator==(const LimitesTarefaLonga&) const = default;

  static LimitesTarefaLonga calcular(const HardwareTarefaLonga& hardware, PerfilTarefaLonga perfil);
  // The seven keys, in the order the task record keeps them.
  nlohmann::ordered_json toJson() const;
  // None unless all seven keys are integers within their ranges: a record
  // written by hand or by another version never gives partial limits.
  static std::optional<LimitesTarefaLonga> deJson(const nlohmann::json& valor);
};

// Reads "/proc/meminfo" (or the given file) and the processor count; the
// reserve hardware when the file gives no total.
HardwareTarefaLonga detectarHardwareTarefaLonga(const std::string& meminfo = "/proc/meminfo");

// The profile an older install had chosen, from all its stored preferences.
PerfilTarefaLonga migrarPerfilTarefaLonga(const std::map<std::string, ValorDePreferencia>& preferencias);

} // namespace zerezi
