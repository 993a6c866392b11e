#pragma once
// A team member's request, plain lines on an "eq:" relay channel, answered
// by this computer's engine.
#include <memory>

#include "base/tarefa.hpp"

namespace zerezi {

class CanalDaPonte;
class PonteDoPc;

namespace pedido_de_equipe {
inline constexpr int kEmCurso = 2;
inline constexpr int kPorMinuto = 40;
// Anything longer than this in the request line is refused.
inline constexpr std::size_t kMaxPedido = 1048576;
inline constexpr int kMaxTokens = 1024;
} // namespace pedido_de_equipe

// Serves one team request from its first line to the channel's close.
base::Tarefa<void> atenderPedidoDeEquipe(PonteDoPc& ponte, std::shared_ptr<CanalDaPonte> canal);

} // namespace zerezi
