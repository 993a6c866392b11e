#include "tests/fakes/salas_da_equipe.hpp"

namespace fakes {

void SalasDaEquipe::abrir(const std::string& sala) {
  salas_[sala];
  servico_.responder("POST", "/zu/equipe/salas/" + sala + "/fila", [this, sala](const PedidoAoServico& p) {
    auto& s = salas_.at(sala);
    if (s.statusDaRecusa != 0) {
      ++s.recusadas;
      return RespostaDoServico{s.statusDaRecusa, nlohmann::json{{"error", {{"message", s.mensagemDaRecusa}}}}.dump()};
    }
    const auto corpo = nlohmann::json::parse(p.corpo, nullptr, false);
    if (!corpo.is_object() || !corpo.contains("mensagem_id")) {
      return RespostaDoServico{400, R"({"error":{"message":"pedido sem mensagem"}})"};
    }
    Entrada e;
    e.mensagemId = corpo.value("mensagem_id", "");
    e.partes = corpo.value("partes", nlohmann::json::array());
    e.autor = corpo.value("autor", nlohmann::json::object());
    e.autorizacao = p.cabecalho("Authorization").value_or("");
    e.ordem = static_cast<int>(s.fila.size()) + 1;
    e.sid = sala + "-m" + std::to_string(e.ordem);
    e.fid = sala + "-f" + std::to_string(e.ordem);
    s.fila.push_back(e);
    return RespostaDoServico{200, nlohmann::json{{"sid", e.sid}, {"ordem", e.ordem}, {"fid", e.fid}}.dump()};
  });
}

void SalasDaEquipe::recusar(const std::string& sala, unsigned status, const std::string& mensagem) {
  auto& s = salas_.at(sala);
  s.statusDaRecusa = status;
  s.mensagemDaRecusa = mensagem;
}

} // namespace fakes
