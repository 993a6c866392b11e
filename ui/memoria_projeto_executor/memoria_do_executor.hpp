#pragma once
// The project memory page bound to a live memory session of one project and
// conversation, and the indicator of the project's memory under the project
// bar. Both stay bound to the local account and its change counter as they
// were when built: after a sign-out the view empties for good.
#include <optional>
#include <string>

#include "core/projetos/projetos.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;
class Conversation;

// The view ("memoria-do-executor"): the project's visible name as its title
// over the memory page.
GtkWidget* _MemoriaDoExecutor(AppState& estado, Projeto projeto, Conversation conversa);

// Opens that view as the screen "memoria-projeto-<catalogue identity>" from
// `contexto`'s navigator.
void abrirMemoriaDoProjeto(GtkWidget* contexto, AppState& estado, const Projeto& projeto, const Conversation& conversa);

// The memory's state chip of `projeto` ("memoria-indicador"); takes no room
// without a local account or a project.
GtkWidget* IndicadorMemoriaDoProjeto(AppState& estado, std::optional<Projeto> projeto, std::string conversaId);
// Another project or conversation for the indicator; the same ones change nothing.
void definirIndicadorMemoriaDoProjeto(GtkWidget* indicador, std::optional<Projeto> projeto, std::string conversaId);

} // namespace zerezi
