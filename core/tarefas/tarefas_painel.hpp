#pragma once
// What the tasks panel reads of the chat's messages.
namespace zerezi {
class Message;
namespace tarefas_painel {

// The message's task record is at a running stage and the message still streams.
bool execucaoEstaViva(const Message& mensagem);

} // namespace tarefas_painel
} // namespace zerezi
