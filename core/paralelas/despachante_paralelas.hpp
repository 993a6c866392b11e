#pragma once
// Carries out one parallel request of a paired device with the four steps
// its creator supplies: the repeated check, the permissions, the person's
// yes for a request that changes something, and the request itself.
#include <functional>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "core/paralelas/pedido_paralelo.hpp"

namespace zerezi {

struct DespachanteParalelasExecutor {
  // Throws once the request may no longer go on.
  std::function<void()> conferir;
  std::function<base::Tarefa<void>(const PedidoParalelo&)> autorizarLeitura;
  std::function<base::Tarefa<bool>(const PedidoParalelo&)> confirmar;
  std::function<base::Tarefa<nlohmann::ordered_json>(const PedidoParalelo&)> executar;

  // The request's answer with its `operation`; a "no" fails with
  // ErroDeFormato "local_confirmation_required" and runs nothing.
  base::Tarefa<nlohmann::ordered_json> atender(nlohmann::ordered_json mapa);
};

} // namespace zerezi
