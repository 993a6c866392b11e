#pragma once
// Line counts and diffs of file edits: the "+12 -3" badge and a unified
// diff with its added and removed lines coloured.
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

// The first word starting with "+" in green and the first starting with
// "-" in red; the highlighted form is larger, on a tinted box.
GtkWidget* Diferenca(const std::string& texto, bool destacada);
GtkWidget* DiffColorido(const std::string& diff);

} // namespace zerezi
