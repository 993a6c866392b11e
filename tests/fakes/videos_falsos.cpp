#include "tests/fakes/videos_falsos.hpp"

namespace fakes {

void VideosFalsos::trabalho(const std::string& id, nlohmann::json registro, std::string video, std::string capa) {
  registros_[id] = std::move(registro);
  const std::string base = "/zu/video/" + id;
  servico_.responder("GET", base, [this, id](const PedidoAoServico&) {
    return RespostaDoServico{200, registros_[id].dump()};
  });
  servico_.responder("POST", base + "/cancelar", [this, id](const PedidoAoServico&) {
    registros_[id]["estado"] = "cancelado";
    registros_[id]["fase"] = "cancelado";
    return RespostaDoServico{200, registros_[id].dump()};
  });
  servico_.responder("POST", base + "/repetir", [this, id](const PedidoAoServico&) {
    registros_[id]["estado"] = "fila";
    registros_[id]["fase"] = "fila";
    return RespostaDoServico{200, registros_[id].dump()};
  });
  servico_.responder("GET", base + "/arquivo", RespostaDoServico{200, std::move(video)});
  servico_.responder("GET", base + "/capa", RespostaDoServico{200, std::move(capa)});
}

void VideosFalsos::arquivoNaBiblioteca(const std::string& cloudId, std::string bytes) {
  servico_.responder("GET", "/zu/library/files/" + cloudId, RespostaDoServico{200, std::move(bytes)});
}

void VideosFalsos::responderEstado(const std::string& id, RespostaDoServico resposta) {
  servico_.responder("GET", "/zu/video/" + id, std::move(resposta));
}

int VideosFalsos::pedidosEm(const std::string& prefixo) const {
  int n = 0;
  for (const auto& p : servico_.pedidos())
    if (p.caminho.rfind(prefixo, 0) == 0) ++n;
  return n;
}

} // namespace fakes
