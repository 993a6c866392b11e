#pragma once
// Failed tasks the person has not looked at yet: a task of the conversation
// that failed (or ended with a non-zero exit code) in the last two hours
// counts until the conversation's tasks are shown. What was seen is kept for
// the process only, so after a restart a recent failure counts again.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <string>

#include "base/ouvivel.hpp"

namespace zerezi {

class Tarefas;
struct Tarefa;

class FalhasRecentes : public base::Ouvivel {
public:
  // Follows Tarefas::instance().
  static FalhasRecentes& instance();

  explicit FalhasRecentes(Tarefas& tarefas);
  ~FalhasRecentes() override;
  FalhasRecentes(const FalhasRecentes&) = delete;
  FalhasRecentes& operator=(const FalhasRecentes&) = delete;

  // 0 for a blank conversation id.
  std::size_t naoVistas(const std::string& conversaId) const;
  // The person saw the conversation's tasks: every failed one, recent or not,
  // stops counting; notifies once when one was new.
  void marcarVistas(const std::string& conversaId);
  // Ended (or, without an end, started) at most two hours ago; a time ahead
  // of the clock counts as recent.
  bool _recente(const Tarefa& tarefa) const;

  // Milliseconds since the epoch; tests move it.
  std::function<std::int64_t()> agora;

private:
  Tarefas& tarefas_;
  base::Ouvivel::Id ouvinte_ = 0;
  std::set<std::string> vistas_; // task ids
};

// Failed, or finished with an exit code other than 0.
bool tarefaFalhou(const Tarefa& tarefa);

} // namespace zerezi
