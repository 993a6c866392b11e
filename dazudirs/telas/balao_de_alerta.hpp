#pragma once
// The balloon of a companion's visible alert beside its mascot. Opening it
// delivers the alert: the alert's text lands once in the companion's
// conversation, the companion opens and the alert is dismissed.
#include <string>

#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;
struct AlertaDaDazudir;
struct Dazudir;

// Empty while there is nothing to show (signed out, mascots off, balloons
// off for the companion, no visible alert, the companion unknown or
// paused); rebuilds on every change of the alerts, presence and engine.
GtkWidget* BalaoDeAlertaDaDazudir(AppState& estado, const Dazudir& dazudir);

// Delivery from a screen: the companion opens from the root navigator;
// false when `contexto` was destroyed before the delivery ended.
base::Tarefa<bool> abrirAlertaDaDazudir(AppState& estado, GtkWidget* contexto, AlertaDaDazudir alerta);

// The live mascot at `tamanho`, with its balloon hanging 4 pixels under it
// above the window; `interativo` false lets clicks reach what holds it.
GtkWidget* MascoteComAlertaDaDazudir(AppState& estado, const Dazudir& dazudir, double tamanho, bool interativo);

namespace balao_de_alerta {

// The balloon's left edge and width on a screen `larguraDaTela` wide, for a
// mascot centred at `centroX`: at most 190 wide, kept on the screen.
struct Lugar {
  double esquerda = 0;
  double largura = 0;
};
Lugar lugar(double larguraDaTela, double centroX);

// For tests: the phrase shown, empty when hidden; the popup that holds the
// balloon of a mascot with balloon, none before its first frame.
std::string fraseMostrada(GtkWidget* balao);
GtkWidget* janelaDoBalao(GtkWidget* mascoteComAlerta);

} // namespace balao_de_alerta

} // namespace zerezi
