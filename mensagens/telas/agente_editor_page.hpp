#pragma once
// The full page on which the person creates or edits one AI attendant agent:
// who it is, what it knows, what it may promise, when it hands a
// conversation to a person, which tools it reaches, and a trial run.
#include <functional>
#include <optional>

#include "base/tarefa.hpp"
#include "data/registros/valor_json.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class Navegador;

// Named "agente-editor-page". `agente`: the record to edit, none for a new
// agent. `aoFechar` runs once, when the page goes: true after a save that
// closed it or a delete, false when the person went back without saving.
GtkWidget* AgenteEditorPage(std::optional<ValorJson> agente, std::function<void(bool)> aoFechar = {});

// Pushes the page on `navegador` and answers once it has gone, with what
// `aoFechar` would have been given. The caller reloads the attendant state.
base::Tarefa<bool> abrirAgenteEditorPage(Navegador& navegador, std::optional<ValorJson> agente);

} // namespace zerezi
