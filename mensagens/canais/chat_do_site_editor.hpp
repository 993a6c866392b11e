#pragma once
// The page that creates or changes one website chat beside its live preview.
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

// Pushes the editor for `chat` (none for a new one) and completes when it
// closes: with the answer of a successful save, {"apagado": true} after a
// deletion, none when the person went back.
base::Tarefa<std::optional<nlohmann::json>> abrirEditorDoChatDoSite(GtkWidget* contexto,
                                                                    std::optional<nlohmann::json> chat);

namespace chat_do_site {
// The picture scaled to exactly 256 x 256 as PNG; the input itself when it
// cannot be decoded or encoded.
std::string reduzirLogo(const std::string& bytes);

// Where the editor asks for a new logo (a square PNG, none when cancelled).
// Empty: the team's logo picker. Tests put a function of their own here.
using EscolhaDoLogo = std::function<base::Tarefa<std::optional<std::string>>(GtkWidget* contexto)>;
EscolhaDoLogo& escolhaDoLogo();
} // namespace chat_do_site

} // namespace zerezi
