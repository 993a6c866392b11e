#pragma once
// A companion's surfaces in the main chat: its panel beside the chat on
// wide windows, the header button that opens the panel in a dialog on
// narrower ones, the welcome card of its empty conversation, and its recent
// answers for the panel.
#include <functional>
#include <optional>
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;
struct Dazudir;

namespace no_chat {
// From this width up the panel sits beside the chat.
inline constexpr int kLarguraDoPainelAoLado = 1000;
inline constexpr int kLarguraDoPainel = 310;
bool painelAoLado(int larguraDaJanela);
// The companion whose conversation is open in the main chat.
std::optional<Dazudir> dazudirDaConversaAtual(const AppState& estado);
// The first line of an answer: its text parts joined, trimmed, cut at the
// first line break.
std::string primeiraLinha(const std::string& texto);
} // namespace no_chat

// Wraps the chat page's main column; follows the engine, the application
// state and the window's width.
GtkWidget* DazudirNoChat(AppState& estado, GtkWidget* filho);

// "dazudir-detalhes" for the companion; nothing while the engine lacks it.
GtkWidget* DetalhesDaDazudir(AppState& estado, const std::string& dazudirId);
// The same for whichever companion owns the open conversation; with
// `soEstreita`, only while the window is too narrow for the side panel.
GtkWidget* DetalhesDaConversaAtual(AppState& estado, bool soEstreita);

// The welcome card of the open companion conversation, rebuilt when the
// companion changes; empty when the open conversation belongs to none.
GtkWidget* BoasVindasNoChat(AppState& estado, std::function<void(std::string)> aoEscolher);
// The chat page shows that card instead of its empty view.
bool mostraBoasVindasDaDazudir(const AppState& estado);

// The companion's last completed answers, newest first, at most 10; a tap
// opens the companion.
GtkWidget* ResultadosDaDazudir(AppState& estado, const std::string& dazudirId);

} // namespace zerezi
