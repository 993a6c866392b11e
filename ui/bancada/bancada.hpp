#pragma once
// The workbench around the chat column: the open conversation's side panel
// on the right, with its header and a drag handle, and the workbench's
// keyboard shortcuts. The dock under the chat comes with the column.
#include <functional>
#include <optional>
#include <string>

#include "core/area_trabalho/paineis_da_bancada.hpp"

typedef struct _GtkWidget GtkWidget;
typedef struct _GdkEventKey GdkEventKey;

namespace zerezi {

class AppState;

namespace bancada {

enum class AcaoDoAtalho { alternarDoca, resumo, terminal, navegador, projeto, biblioteca, ajustes };

// The workbench binding of a key with these modifiers (GDK values); Num
// Lock and the other lock keys are ignored, every other modifier must be
// exactly as listed.
std::optional<AcaoDoAtalho> acaoDoAtalho(unsigned keyval, unsigned modificadores);

// The title of a side panel as its header shows it, translated.
std::string tituloDoPainel(Painel painel);

} // namespace bancada

// Runs the workbench binding of the key, if any; true when it was one. The
// terminal asks this first, so the shortcuts work while it has the keyboard.
bool atalhoDaBancada(const GdkEventKey* evento);

// The frame ("bancada") around `chat`; `abrirAjustes` serves Ctrl+,.
GtkWidget* Bancada(AppState& estado, GtkWidget* chat, std::function<void()> abrirAjustes = {});

} // namespace zerezi
