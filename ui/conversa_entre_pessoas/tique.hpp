#pragma once
// Read receipts of team rooms and shared AI chats: the state of one own
// message from the room's read records, its tick, the panel of who read and
// who received it, and the short times receipts and presence show.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class ChatCompartilhado;
struct EstadoDaConversaDeTodos;
class Message;

// In this order; the name is part of the tick's key ("tique-<nome>").
enum class EstadoDoTique { enviando, falhou, enviado, entregue, lida };
const char* nomeDoTique(EstadoDoTique estado);

// `leituras`: person id → {vista, entregue, vista_em, entregue_em}; a
// missing person, key or null counts as 0. `outros`: the other people of the
// room (the signed-in person and the AI left out). Answers enviado, entregue
// or lida; alone in the room a message stays enviado.
EstadoDoTique tiqueDaMensagem(const nlohmann::json& leituras, std::int64_t ordem,
                              const std::vector<std::string>& outros);

// One other person of the room, for the receipts panel; times in seconds,
// 0 while the message has not reached or been seen by them.
struct LeitorDaMensagem {
  std::int64_t entregueEm = 0;
  std::string foto;
  std::string id;
  std::int64_t lidaEm = 0;
  std::string nome;
};

// "HH:MM" local; "" below 1.
std::string horaCurta(std::int64_t segundos);
// "visto por último hoje às 09:05", "… ontem às …", "… em 03/01 às …",
// counted in local calendar days from `agora` (-1: now). One function with
// the team's member rows, which declare it with that default.
std::string textoDoVistoPorUltimo(std::int64_t segundos, std::int64_t agora);

// The tick ("tique-<estado>") with its tooltip; with `aoTocar` it is a
// button that runs it.
GtkWidget* Tique(EstadoDoTique estado, std::function<void()> aoTocar = {});

// The list the receipts panel shows ("equipe-lido-por"): the text, who read
// it, who received it and who has not yet, each group in the given order.
GtkWidget* ListaDoLidoPor(const std::vector<LeitorDaMensagem>& pessoas, const std::string& texto);
// Opens it in the standard panel; completes when it closes.
base::Tarefa<void> mostrarLidoPor(GtkWidget* contexto, std::vector<LeitorDaMensagem> pessoas, std::string texto);

// The state of a shared AI chat's message: failed, not yet accepted by the
// service, or from the room's people and read records.
EstadoDoTique tiqueDoCompartilhado(const ChatCompartilhado& chat, const Message& mensagem);
// The same over the room's live state (none when the service has none) and
// the signed-in person's id.
EstadoDoTique tiqueDoCompartilhado(const EstadoDaConversaDeTodos* estado, const std::string& eu,
                                   const Message& mensagem);
// Its tick, worked out again on every change of the shared-chat service
// while shown.
GtkWidget* TiqueCompartilhado(const Message& mensagem);

} // namespace zerezi
