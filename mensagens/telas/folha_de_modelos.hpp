#pragma once
// The sheet in which the user picks one of the account's approved templates,
// fills its variables while watching the final text and sends it: outside
// the 24-hour window it is the only thing that may go to the contact.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mensagens/controle/controle_conversa_mensagens.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

struct ContextoConversaMensagens;

// The template's text with each "{{i}}" (blanks allowed inside the braces)
// replaced by the trimmed i-th value, or written "{{i}}" while that is blank.
std::string previaDoModelo(std::string_view texto, const std::vector<std::string>& valores);

// The sheet's content ("mensagens-folha-modelos"); `fechar` is called once,
// with the send's result or none when the sheet gives nothing back.
GtkWidget* FolhaDeModelos(std::shared_ptr<ContextoConversaMensagens> contexto,
                          std::function<void(std::optional<EnvioDaConversa>)> fechar);

// Opens the sheet over the view, under the conversation's custody and reply
// rights, and reports a local save failure of the send.
void escolherModelo(std::shared_ptr<ContextoConversaMensagens> contexto);

} // namespace zerezi
