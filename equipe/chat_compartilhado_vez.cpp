#include "equipe/chat_compartilhado.hpp"

#include <glib.h>

#include "base/cancelamento.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "equipe/equipe_api.hpp"
#include "equipe/miniaturas_compartilhadas.hpp"
#include "rede/llm_exception.hpp"
#include "sync/zi_vidu.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

// The earlier least form, until the turn-taking lands.
base::Tarefa<void> ChatCompartilhado::levarAFila(Conversation conversa, Message mensagem) {
  const std::optional<std::string> sala = salaDe(conversa.id());
  if (!sala || !ganchos_.contexto || !ganchos_.gravar) co_return;
  const std::string antes = ganchos_.contexto();
  // After a wait the hooks may be gone with the state, or the account changed.
  auto mesmaConta = [this, &antes] { return ganchos_.contexto && ganchos_.gravar && ganchos_.contexto() == antes; };
  nlohmann::ordered_json autor = eu();
  std::string falha;
  try {
    nlohmann::json corpo{{"texto", mensagem.text()}, {"cid", mensagem.id()}, {"executor", "cliente"}};
    auto pedido = EquipeApi::pedir("POST", "/sala/" + *sala + "/mensagens", std::move(corpo));
    const nlohmann::json resposta = co_await std::move(pedido);
    if (!mesmaConta()) co_return;
    // The room's ids beside the author, where the shared chat reads them back.
    if (resposta.contains("id")) autor["sid"] = resposta["id"];
    if (resposta.contains("fila_id")) autor["fid"] = resposta["fila_id"];
    mensagem.definirAutor(autor);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception&) {
    falha = textoDaFalha(std::current_exception());
  }
  if (!falha.empty()) {
    if (!mesmaConta()) co_return;
    g_debug("[sala] a mensagem %s nao chegou a fila da sala: %s", mensagem.id().c_str(), falha.c_str());
    mensagem.status = "failed";
    mensagem.error = falha;
  }
  mensagem.updatedAt = static_cast<std::int64_t>(g_get_real_time() / 1000);
  auto gravar = ganchos_.gravar(std::move(mensagem));
  co_await std::move(gravar);
}

std::string ChatCompartilhado::respostaPendente(const std::string&) const { return {}; }
void ChatCompartilhado::cancelarResposta(const std::string&) {}
base::Tarefa<void> ChatCompartilhado::_esperarAVez(std::string, std::string, Message, std::string) { co_return; }
base::Tarefa<void> ChatCompartilhado::_responder(std::string, std::string, Message, std::string, std::string) {
  co_return;
}
base::Tarefa<nlohmann::ordered_json> ChatCompartilhado::_extraDa(Message, std::string, MiniaturasCompartilhadas*) {
  co_return nlohmann::ordered_json::object();
}
base::Tarefa<nlohmann::json> ChatCompartilhado::_anexosDoPedido(Message) { co_return nlohmann::json::array(); }
base::Tarefa<void> ChatCompartilhado::_levarAjustesDoDono(Conversation, std::string) { co_return; }
base::Tarefa<void> ChatCompartilhado::_retomarMeusPedidos(std::string) { co_return; }

} // namespace zerezi
