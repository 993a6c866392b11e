#pragma once
// Line counts and diffs of file edits: the "+12 -3" figures and a unified
// diff with its added and removed lines coloured.
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

// The first word starting with "+" in green and the first starting with
// "-" in red; `destaque` draws them larger, as tinted pills.
GtkWidget* Diferenca(const std::string& texto, bool destaque);
// A monospace block at most 260 pixels high that scrolls both ways; lines
// are shown as they are, never wrapped.
GtkWidget* DiffColorido(const std::string& diff);

} // namespace zerezi
