#pragma once
// The terminal panel: one conversation's terminal with its header bar, the
// problems and test counts read off its output, one notice line (blocked or
// closed) and the emulator itself. The terminal belongs to the registry and
// outlives the view; the view borrows its emulator widget while shown.
#include <optional>
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class Terminal;

inline constexpr int kReleituraDaSaidaMs = 700;

// Without an id the view binds to the open conversation's terminal at
// creation and shows the place toggles. The widget is "terminal-view".
GtkWidget* TerminalView(std::optional<std::string> conversaId);

namespace terminal_view {
// For tests: the bound terminal and how many rescans of its output ran.
Terminal* terminalDe(GtkWidget* view);
int releiturasDe(GtkWidget* view);
} // namespace terminal_view

} // namespace zerezi
