// The shared-chat service's actions on one room message: cancelling a prompt
// still waiting in the room's queue, reactions, pins, forwarding and
// deleting for everyone.
#include <exception>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "data/banco/db.hpp"
#include "data/registros/message.hpp"
#include "equipe/chat_compartilhado.hpp"
#include "equipe/equipe_api.hpp"
#include "rede/llm_exception.hpp"
#include "sync/zi_vidu.hpp"

namespace zerezi {

namespace chat_compartilhado_acoes_detalhe {

std::string campoDoAutor(const Message& m, std::string (AutorDaMensagem::*campo)() const) {
  const auto autor = m.autor();
  return autor ? ((*autor).*campo)() : std::string();
}

std::string textoDoMapa(const nlohmann::json& mapa, const char* chave) {
  auto it = mapa.find(chave);
  return it != mapa.end() && it->is_string() ? it->get<std::string>() : std::string();
}

} // namespace chat_compartilhado_acoes_detalhe

namespace ccac = chat_compartilhado_acoes_detalhe;

base::Tarefa<bool> ChatCompartilhado::cancelarPedido(Message mensagem) {
  const std::string fid = ccac::campoDoAutor(mensagem, &AutorDaMensagem::fid);
  if (!fid.empty()) {
    try {
      auto pedido = EquipeApi::pedir("DELETE", caminhoCodificado({"fila", fid}));
      co_await std::move(pedido);
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (...) {
      // Already gone from the queue: as good as cancelled.
      if (statusDaFalha(std::current_exception()) != 404) co_return false;
    }
  }
  if (ganchos_.db) {
    auto apagar = ganchos_.db->deleteMessage(mensagem.id());
    co_await std::move(apagar);
  }
  if (ganchos_.recarregarConversaExterna) {
    auto recarregar = ganchos_.recarregarConversaExterna(mensagem.conversationId);
    co_await std::move(recarregar);
  }
  co_return true;
}

base::Tarefa<void> ChatCompartilhado::_agir(Message mensagem, std::string sufixo, nlohmann::json corpo,
                                            std::string metodo, std::optional<std::string> recurso) {
  const auto sala = salaDe(mensagem.conversationId);
  const std::string sid = ccac::campoDoAutor(mensagem, &AutorDaMensagem::sid);
  if (!sala || sid.empty()) throw ErroDeEstadoDaEquipe("message_not_synced");
  if (recurso) {
    const auto* estado = estadoDeSala(*sala);
    if (!estado || !estado->recursos.count(*recurso)) throw ErroDeEstadoDaEquipe("message_action_unavailable");
  }
  const std::string conta = chaveDaConta();
  if (conta.empty()) co_return;
  auto pedido = EquipeApi::pedir(std::move(metodo), caminhoCodificado({"mensagem", sid}) + sufixo, std::move(corpo));
  co_await std::move(pedido);
  if (chaveDaConta() != conta) co_return;
  // So the change shows at once, not at the next poll.
  auto sync = sincronizar(*sala);
  co_await std::move(sync);
}

base::Tarefa<void> ChatCompartilhado::reagir(Message mensagem, std::string emoji) {
  auto agir = _agir(std::move(mensagem), "/reacao", {{"emoji", std::move(emoji)}});
  co_await std::move(agir);
}

base::Tarefa<void> ChatCompartilhado::fixar(Message mensagem) {
  const auto autor = mensagem.autor();
  bool fixada = false;
  if (autor) {
    auto it = autor->mapa().find("fixada");
    fixada = it != autor->mapa().end() && it->is_boolean() && it->get<bool>();
  }
  auto agir = _agir(std::move(mensagem), "/fixar", {{"fixada", !fixada}}, "POST", "fixar");
  co_await std::move(agir);
}

base::Tarefa<void> ChatCompartilhado::encaminhar(Message mensagem, std::string destino, std::string cid) {
  auto agir = _agir(std::move(mensagem), "/encaminhar", {{"destino", std::move(destino)}, {"cid", std::move(cid)}},
                    "POST", "encaminhar");
  co_await std::move(agir);
}

bool ChatCompartilhado::podeApagar(const Message& mensagem) const {
  const auto* estado = estadoDe(mensagem.conversationId);
  const nlohmann::json sala = estado && estado->sala.is_object() ? estado->sala : nlohmann::json::object();
  const std::string papel =
      sala.contains("meu_papel_equipe") ? ccac::textoDoMapa(sala, "meu_papel_equipe") : ccac::textoDoMapa(sala, "meu_papel");
  const std::string conta = chaveDaConta();
  if (conta.empty()) return false;
  const auto autor = mensagem.autor();
  if (!autor || autor->sid().empty()) return false;
  if (mensagem.role == "user" && autor->id() == conta) return true;
  return papel == "dono" || papel == "admin";
}

base::Tarefa<void> ChatCompartilhado::apagarParaTodos(Message mensagem) {
  if (!podeApagar(mensagem)) throw ErroDeEstadoDaEquipe("message_forbidden");
  auto agir = _agir(std::move(mensagem), "", nlohmann::json::object(), "DELETE");
  co_await std::move(agir);
}

} // namespace zerezi
