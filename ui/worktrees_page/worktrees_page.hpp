#pragma once
// "Worktrees": where the task work areas live, their clean-up and fetch
// settings, and the areas on this computer, each opened in the file
// manager or, when clean, removed.
#include <cstdint>
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

GtkWidget* WorktreesPage(AppState& estado, bool embutida);
// Registers the page under "worktrees".
void instalarPaginaDeWorktrees();

// "07/03 09:05" in local time, from milliseconds since the epoch.
std::string dataDaWorktree(std::int64_t quandoMs);

} // namespace zerezi
