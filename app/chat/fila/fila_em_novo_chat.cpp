// A waiting prompt moved into a conversation of its own.
#include <algorithm>

#include "app/chat/fila/fila_do_chat.hpp"
#include "app/estado/familias/filas_do_estado.hpp"
#include "app/estado/familias/lista_de_conversas.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"

namespace zerezi {

base::Tarefa<std::optional<std::string>> abrirMensagemDaFilaEmNovoChat(AppState& estado, std::string id,
                                                                       std::string mensagemId) {
  if (operacoesDaBiblioteca(estado).ehCompartilhada(id) || temFilaCompartilhada(estado, id)) co_return std::nullopt;
  std::optional<Conversation> origem;
  if (nucleo(estado).current && nucleo(estado).current->id() == id) origem = nucleo(estado).current;
  if (!origem) {
    auto it = std::find_if(listaDeConversas(estado).conversations.begin(), listaDeConversas(estado).conversations.end(),
                           [&](const Conversation& c) { return c.id() == id; });
    if (it != listaDeConversas(estado).conversations.end()) origem = *it;
  }
  if (!origem) co_return std::nullopt;
  const auto& fila = filasDoEstado(estado).filaDe(id);
  auto item = std::find_if(fila.begin(), fila.end(), [&](const Message& m) { return m.id() == mensagemId; });
  if (item == fila.end()) co_return std::nullopt;
  const Message prompt = *item;

  // The same settings, none of the original's identity on the service.
  const std::int64_t agora = NucleoDoEstado::nowMs();
  Conversation nova(NucleoDoEstado::newId(), origem->conta, origem->providerId, origem->model, "Nova conversa", agora,
                    agora);
  nova.systemPrompt = origem->systemPrompt;
  nova.thinking = origem->thinking;
  nova.web = origem->web;
  nova.webMode = origem->webMode;
  nova.vision = origem->vision;
  nova.zu = origem->zu;
  nova.codigo = origem->codigo;
  nova.projeto = origem->projeto;
  nova.sincroniza = origem->sincroniza;
  auto gravar = nucleo(estado).db.upsertConversation(nova);
  co_await std::move(gravar);
  auto mcps = nucleo(estado).store.mcpsPorConversa();
  if (auto it = mcps.find(id); it != mcps.end()) {
    mcps[nova.id()] = it->second;
    auto escolhas = nucleo(estado).store.setMcpsPorConversa(mcps);
    co_await std::move(escolhas);
  }

  auto remover = filasDoEstado(estado).removerDaFilaEm(id, mensagemId);
  if (!co_await std::move(remover)) co_return std::nullopt;

  std::vector<ContentPart> anexos;
  for (const auto& p : prompt.parts)
    if (p.type() != "text") anexos.push_back(p);
  auto enviar = motorDeTurnos(estado).sendEm(nova.id(), prompt.text(), std::move(anexos), {.aguardarConclusao = false});
  co_await std::move(enviar);
  // Listed once it holds its first message.
  auto lista = listaDeConversas(estado).refreshConversations();
  co_await std::move(lista);
  co_return nova.id();
}

} // namespace zerezi
