#pragma once
// The end of a coding turn that worked in an isolated area: its changes are
// verified, protected by the turn checkpoint and promoted to the project
// when the turn completed with nothing left to verify; otherwise the area
// is kept for a later resume.
#include <functional>
#include <memory>
#include <optional>

#include "app/turnos/conclusao_do_turno.hpp"
#include "base/tarefa.hpp"
#include "core/projetos/projetos.hpp"

namespace zerezi {

class AreaIsoladaDeTarefa;

namespace turnos {

struct PromocaoDaArea {
  std::shared_ptr<AreaIsoladaDeTarefa> area;
  // The conversation's project, not the area's copy.
  std::optional<Projeto> projetoNomeado;
  // Saves the message at once.
  std::function<base::Tarefa<void>()> gravar;
  // Raises "checkpoint_identity_changed" once the turn's account is not the current one.
  std::function<void()> validarIdentidade;
  std::function<std::int64_t()> agora;
};

// Promotes or preserves; the outcome for the closing of the turn. The
// message's record follows every step (`estado_da_promocao`,
// `mudancas_na_area`, `checkpoint`), and a failure blocks the message.
base::Tarefa<DesfechoDaArea> concluirAreaIsolada(Message& resposta, PromocaoDaArea promocao);

} // namespace turnos
} // namespace zerezi
