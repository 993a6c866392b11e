#pragma once
// The room page: one team channel, group or direct room as a live chat,
// with its header of who is here, the timeline, the composer and, on a wide
// window, the room's details beside it. `embutida` puts it beside the
// Messages list (no back arrow; closing runs `aoFechar`); otherwise it is a
// page of its own on the navigator and closing pops it.
#include <functional>
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;
class EstadoDaSala;

// Named "sala-page-<salaId>"; its state starts with it and ends with it.
GtkWidget* SalaPage(AppState& estado, std::string salaId, std::string equipeId, bool embutida,
                    std::function<void()> aoFechar);

// The state a room page widget draws from (for tests), or null.
EstadoDaSala* estadoDaSalaPage(GtkWidget* pagina);

} // namespace zerezi
