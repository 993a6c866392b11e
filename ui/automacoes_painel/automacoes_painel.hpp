#pragma once
// The scheduled automations: a conversation's (inside its tasks panel) or
// every conversation's (the tasks overview and the account menu's page).
#include <optional>
#include <string>
#include <vector>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;
struct Automacao;

// With `todas` a copy of the list; otherwise those of the trimmed
// conversation id, none for an absent or empty one.
std::vector<Automacao> automacoesVisiveisParaConversa(const std::vector<Automacao>& lista,
                                                      const std::optional<std::string>& conversa, bool todas);

// Named "automacoes-painel"; listens to the store while shown.
GtkWidget* AutomacoesPainel(AppState& estado, std::optional<std::string> conversaId, bool todasAsConversas = false);
// "Automações": the panel over every conversation.
GtkWidget* AutomacoesPage(AppState& estado, bool embutida);
// Registers the page under the id "automacoes" (the account menu's row).
void instalarPaginaDeAutomacoes();

} // namespace zerezi
