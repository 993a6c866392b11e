#pragma once
// The media a tool call produced, as a small strip beside its label.
#include <string>
#include <vector>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class MidiaDaAcao;

// None without media.
GtkWidget* MiniaturasDaAcao(const std::vector<MidiaDaAcao>& midias, const std::string& rotulo);

} // namespace zerezi
