#pragma once
// The dialog that asks why an answer did not help.
#include <functional>
#include <string>
#include <utility>
#include <vector>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

// The reasons in the dialog's order: code and Portuguese label; the last one,
// with no code, sends the rating without a reason.
const std::vector<std::pair<std::string, std::string>>& motivosDaAvaliacao();

// Opens the dialog over the window of `origem`. `aoEscolher` gets the chosen
// code ("" for no reason); closing the dialog otherwise calls nothing.
void pedirMotivoDaAvaliacao(GtkWidget* origem, std::function<void(std::string)> aoEscolher);

} // namespace zerezi
