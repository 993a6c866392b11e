#pragma once
// A request of the frame with a JSON body the task itself keeps alive.
#include <string>

#include <nlohmann/json.hpp>

#include "sync/zi_vidu.hpp"

namespace zerezi {

inline base::Tarefa<nlohmann::json> enviarComCorpo(const ZiVidu& z, std::string metodo, std::string endereco,
                                                   nlohmann::json corpo) {
  OpcoesDoEnvio o;
  if (!corpo.is_null()) o.body = &corpo;
  auto pedido = z._send(std::move(metodo), std::move(endereco), std::move(o));
  co_return co_await std::move(pedido);
}

} // namespace zerezi
