#pragma once
// Saving and copying media from the screens: the save dialog, the notices,
// and the image onto the clipboard through the host's media channel.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

// Where to save: the chosen path, or none when cancelled. Tests replace it.
using EscolhaDeOndeSalvar =
    std::function<void(GtkWidget* contexto, std::string sugestao, std::function<void(std::optional<std::string>)>)>;
EscolhaDeOndeSalvar& escolhaDeOndeSalvar();

// The name the save dialog suggests: `nome`'s last segment, trimmed, else
// "zerezi-<milliseconds><extension>".
std::string nomeSugeridoParaSalvar(const std::string& fonte, const std::string& mime, const std::string& nome,
                                   long long agoraMs);

// Asks where to save the source's content and copies it there; the outcome
// goes to a notice. Never fails.
base::Tarefa<void> baixarArquivo(AppState& estado, GtkWidget* contexto, std::string fonte,
                                 std::string mime = "application/octet-stream", std::string nome = {});
// The source's file offered through the save dialog. Never fails.
base::Tarefa<void> compartilharArquivo(AppState& estado, GtkWidget* contexto, std::string fonte, std::string mime,
                                       std::string nome);

// The image bytes onto the clipboard through the host; throws on refusal
// (over 25 MiB, not an image) or without a host.
base::Tarefa<void> copiarImagemPeloHost(std::vector<std::uint8_t> bytes);

// True while `w` is still on a screen.
bool aindaNaTela(GtkWidget* w);

} // namespace zerezi
