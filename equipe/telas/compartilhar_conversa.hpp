#pragma once
// Sharing a personal AI conversation: with a team, with chosen members or
// with a few people; the history goes along and the conversation then opens
// as a shared chat. A conversation already shared opens its people instead.
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class Conversation;
class Message;

// The whole flow; failures end as notices over `contexto`, never as errors.
base::Tarefa<void> compartilharConversa(GtkWidget* contexto, Conversation conversa, bool preferirEquipe = false);
// The same, starting on the first team.
base::Tarefa<void> compartilharComEquipe(GtkWidget* contexto, Conversation conversa);

// The conversation menus' "Adicionar pessoas" and "Compartilhar com a
// equipe" entries run the flow above; the start-up installs them.
void instalarCompartilharConversa();

// An account is signed in and it has an e-mail address.
bool podeAdicionarPessoas();
// The team feature is shown for the account and it belongs to a team.
bool podeCompartilharComEquipe();

// [{papel, texto, cid}] of the user and assistant messages with text, oldest
// first: the text other people may see, with secrets masked.
nlohmann::json historicoParaCompartilhar(const std::vector<Message>& mensagens);

} // namespace zerezi
