// A waiting prompt moved into a conversation of its own.
#include <algorithm>

#include "app/chat/fila/fila_do_chat.hpp"
#include "app/estado/familias/filas_do_estado.hpp"
#include "app/estado/familias/lista_de_conversas.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/projetos_remotos.hpp"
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
  auto& filas = filasDoEstado(estado);
  if (filas.estadoFilas.filasObrigatorias.count(id)) co_return std::nullopt;
  std::optional<Conversation> origem;
  if (nucleo(estado).current && nucleo(estado).current->id() == id) {
    origem = nucleo(estado).current;
  } else {
    auto ler = nucleo(estado).db.getConversation(id);
    origem = co_await std::move(ler);
  }
  if (!origem) co_return std::nullopt;
  const auto& fila = filas.filaDe(id);
  auto item = std::find_if(fila.begin(), fila.end(), [&](const Message& m) { return m.id() == mensagemId; });
  if (item == fila.end()) co_return std::nullopt;
  const Message prompt = *item;

  // The same settings, none of the original's identity on the service.
  const std::int64_t agora = NucleoDoEstado::nowMs();
  Conversation nova(NucleoDoEstado::newId(), origem->conta, origem->providerId, origem->model, "Nova conversa", agora,
                    agora);
  nova.systemPrompt = origem->systemPrompt;
  nova.temperature = origem->temperature;
  nova.thinking = origem->thinking;
  nova.web = origem->web;
  nova.webMode = origem->webMode;
  nova.vision = origem->vision;
  nova.zu = origem->zu;
  nova.codigo = origem->codigo;
  nova.projeto = origem->projeto;
  nova.sincroniza = origem->sincroniza;
  Message primeira(NucleoDoEstado::newId(), nova.id(), "user", prompt.parts, agora, agora);
  primeira.status = "completed";
  auto gravar = nucleo(estado).db.upsertConversation(nova);
  co_await std::move(gravar);
  auto gravarMensagem = nucleo(estado).db.upsertMessage(primeira);
  co_await std::move(gravarMensagem);
  auto mcps = nucleo(estado).store.mcpsPorConversa();
  if (auto it = mcps.find(id); it != mcps.end() && !it->second.empty()) {
    mcps[nova.id()] = it->second;
    auto escolhas = nucleo(estado).store.setMcpsPorConversa(mcps);
    co_await std::move(escolhas);
  }

  auto titulo = motorDeTurnos(estado)._tituloProvisorio(nova, primeira.text());
  co_await std::move(titulo);
  auto arquivar = projetosRemotos(estado)._arquivarLocalmente(nova);
  co_await std::move(arquivar);
  auto remover = filas.removerDaFilaEm(id, mensagemId);
  co_await std::move(remover);
  auto lista = listaDeConversas(estado).refreshConversations();
  co_await std::move(lista);
  motorDeTurnos(estado)._dispararTurno(motorDeTurnos(estado)._generate(nova, primeira, std::nullopt),
                                       "responder a mensagem tirada da fila");
  co_return nova.id();
}

} // namespace zerezi
