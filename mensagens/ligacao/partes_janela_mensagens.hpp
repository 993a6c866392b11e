#pragma once
// The window's side of files larger than one link message: an attachment
// goes up in parts of 64 KiB and a media file comes down in parts, checked
// against the total and the hash the main process announced.
#include <functional>
#include <string>

#include "base/tarefa.hpp"
#include "mensagens/ligacao/janelas_mensagens.hpp"

namespace zerezi {

// Sends one command and gives its result (`dados`), or throws the refusal.
using EnviarComandoJanela = std::function<base::Tarefa<JsonJanela>(ComandoJanelaMensagens, JsonJanela)>;

// The name a window announces: the last segment, backslashes read as slashes.
std::string nomeAnunciadoDoAnexo(std::string_view nome);

// Opens the slot, sends every part one after the other, then sends
// `enviarAnexo` through `enviarFinal` (the controller's send path) and
// gives its result. A file of 0 bytes or above 16 MiB throws
// ErroDeArgumentoConversa("anexo_janela_tamanho") before anything is sent.
// A failed part cancels the slot (while `atual` holds) and rethrows.
base::Tarefa<JsonJanela> enviarAnexoEmPartes(EnviarComandoJanela enviar, EnviarComandoJanela enviarFinal,
                                             std::function<bool()> atual, std::string bytes, std::string legenda,
                                             std::string mime, std::string nome, bool voz);

// Joins a media file's parts; ErroDeFormato("midia_janela_invalida") when
// the parts disagree or the hash does not match.
base::Tarefa<std::string> obterMidiaEmPartes(EnviarComandoJanela enviar, std::string mensagemId);

} // namespace zerezi
