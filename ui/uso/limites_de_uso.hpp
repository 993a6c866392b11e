#pragma once
// The account's usage limits as the service reports them: answers and
// tokens of today and of the last 7 days, when they reset, the credits.
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

namespace uso_tela {

// A left-aligned, wrapping label with an optional style class.
GtkWidget* rotulo(const std::string& texto, const char* classe = nullptr);
// A label and its value on one line; the value is named "valor".
GtkWidget* linhaSimples(const std::string& nome, const std::string& valor, const char* id = nullptr);
// "R$ 12,34", negative with a minus.
std::string reais(std::int64_t centavos);

} // namespace uso_tela

struct EntradasDosLimites {
  const nlohmann::json* uso = nullptr; // none until it arrives
  bool carregando = false;
  // Runs before the credits or usage screen opens (the sheet closes).
  std::function<void()> antesDeAbrir;
  bool comLinks = true;
};

// The limits title, its block and, for the maker's service, the credits row
// and the link to the usage screen.
GtkWidget* LimitesDeUso(AppState& estado, const EntradasDosLimites& entradas);

// The settings area's usage screen ("ajustes-uso": the usage page) and
// credits screen ("creditos": the credits page).
GtkWidget* TelaDeUso(AppState& estado);
GtkWidget* TelaDeCreditos(AppState& estado);

} // namespace zerezi
