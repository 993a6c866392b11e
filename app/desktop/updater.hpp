#pragma once
// The Linux updater: knows the newest update and installs it when no work runs.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "base/tarefa.hpp"

namespace zerezi {

class Updater {
public:
  static constexpr std::chrono::seconds kPrazoDoEncerramento{20};

  static Updater& instance();

  // Whether work is running: an automatic installation waits while it is.
  std::function<bool()> algoAndando;
  // Run before the new version replaces this one (awaited at most 20 s).
  std::function<base::Tarefa<void>()> encerrarAntesDeAtualizar;

  // The newest available build, once the update check has found one.
  std::optional<std::int64_t> buildDisponivel;
};

} // namespace zerezi
