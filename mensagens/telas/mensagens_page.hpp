#pragma once
// The Messages page: the inbox conversations of the signed-in account,
// newest first, and the chosen one's conversation view beside the list.
#include <optional>
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

struct OpcoesMensagensPage {
  // A conversation to open at once ("<channel kind>:<id>" and its id).
  std::string conta;
  std::string conversa;
  // Passed on to every conversation view the page opens ("responder" or "assumir").
  std::optional<std::string> acaoInicial;
  // Team start: a team to select (alone it also filters the list to the
  // team), a room to open, an invitation.
  std::string equipeId;
  std::string salaId;
  std::string convite;
};

// The settings key that remembers the chosen origin of a signed-in account.
std::string chaveDaOrigemDeMensagens(const std::string& contaZerezi);

// The widget ("mensagens-page") owns the page; `estado` must outlive it.
GtkWidget* MensagensPage(AppState& estado, OpcoesMensagensPage opcoes = {});

// Shows the page in the layout area (or pushed on the root navigator) at the
// given conversation; a page already on screen just opens the conversation.
void abrirMensagens(AppState& estado, OpcoesMensagensPage opcoes = {});

} // namespace zerezi
