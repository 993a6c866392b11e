#pragma once
// The usage page ("Uso e limites"): usage by day, week, month or a chosen
// range, the limits and when they start again, the resets to redeem, the
// models used and what they cost.
#include <nlohmann/json_fwd.hpp>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

class UsoPage {
public:
  // A new floating page (widget name "uso_page") that loads on opening.
  static GtkWidget* criar(AppState& estado);
  // The same drawn from a usage map given in advance; it never loads by
  // itself, only on refresh or after a redemption.
  static GtkWidget* criar(AppState& estado, const nlohmann::json& dadosIniciais);
};

} // namespace zerezi
