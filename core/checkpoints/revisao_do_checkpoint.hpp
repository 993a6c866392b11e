#pragma once
// The review of one file of a turn against the vault's before copy: its
// texts, hunks and whether it changed after the turn.
#include <cstddef>
#include <optional>
#include <string>

#include "core/checkpoints/checkpoint_do_turno.hpp"
#include "core/diferencas/diff_de_linhas.hpp"

namespace zerezi {

struct ArquivoParaRevisao {
  // A copy of the entry as reviewed: the caller stores the entry itself.
  ArquivoDoCheckpoint arquivo;
  bool binario = false;
  // The file or its destination no longer holds what the turn left.
  bool conflito = false;
  std::size_t bytesAntes = 0;
  std::size_t bytesDepois = 0;
  std::optional<DiffProfissional> diff; // none for a binary review
  std::string textoAtual;
  std::string aviso;
};

} // namespace zerezi
