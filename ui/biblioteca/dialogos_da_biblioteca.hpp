#pragma once
// The library's own dialogs: a confirmation with an icon, and the choice
// of a date range.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi::biblioteca_ui {

struct PedidoDeConfirmacao {
  std::string nome;  // the dialog's name
  std::string icone; // icon name
  std::string titulo;
  std::string texto;
  std::string confirmar;       // the confirming button's label
  std::string nomeDoConfirmar; // and its name
  bool perigo = false;
};
// True only for the confirming button; "Cancelar" ("cancelar-" + the
// confirming name) and a close answer false.
base::Tarefa<bool> confirmar(GtkWidget* contexto, PedidoDeConfirmacao pedido);

// A day, local time.
struct Dia {
  int ano = 0, mes = 0, dia = 0; // mes from 1
  friend auto operator<=>(const Dia&, const Dia&) = default;
};
Dia diaDe(std::int64_t ms);
std::int64_t meiaNoiteDe(Dia d);

// Two calendars, first and last day, between `primeiro` and `ultimo`;
// answers the chosen days (first ≤ last), none when dismissed.
base::Tarefa<std::optional<std::pair<Dia, Dia>>> escolherIntervalo(GtkWidget* contexto, Dia primeiro, Dia ultimo,
                                                                   std::optional<std::pair<Dia, Dia>> atual);

} // namespace zerezi::biblioteca_ui
