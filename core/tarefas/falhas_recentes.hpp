#pragma once
// Task failures the person has not looked at yet: a task seen running that
// then failed counts until its conversation's tasks are shown. Tasks that
// were already failed when first seen (an earlier session) do not count.
#include <cstddef>
#include <map>
#include <set>
#include <string>

#include "base/ouvivel.hpp"
#include "core/registro_da_tarefa/tarefa.hpp"

namespace zerezi {

class Tarefas;

class FalhasRecentes : public base::Ouvivel {
public:
  // Follows Tarefas::instance().
  static FalhasRecentes& instance();

  explicit FalhasRecentes(Tarefas& tarefas);
  ~FalhasRecentes() override;
  FalhasRecentes(const FalhasRecentes&) = delete;
  FalhasRecentes& operator=(const FalhasRecentes&) = delete;

  std::size_t naoVistasDe(const std::string& conversaId) const;
  // The person saw the conversation's tasks; notifies when something was unseen.
  void marcarVistas(const std::string& conversaId);

private:
  void aoMudarTarefas();

  Tarefas& tarefas_;
  base::Ouvivel::Id ouvinte_ = 0;
  std::map<std::string, EstadoTarefa> vistos_; // task id → last state seen
  std::map<std::string, std::set<std::string>> naoVistas_; // conversation → task ids
};

} // namespace zerezi
