#pragma once
// Picking a range of calendar days between two bounds, in a modal dialog
// with a calendar for each end.
#include <optional>
#include <string>

#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi::dialogos {

// A local calendar day; `mes` 1..12.
struct DiaDoCalendario {
  int ano = 1970;
  int mes = 1;
  int dia = 1;
  friend auto operator<=>(const DiaDoCalendario&, const DiaDoCalendario&) = default;
};

struct FaixaDoCalendario {
  DiaDoCalendario inicio;
  DiaDoCalendario fim;
};

struct OpcoesDaFaixa {
  DiaDoCalendario primeiro; // first selectable day
  DiaDoCalendario ultimo;   // last selectable day
  std::string ajuda;        // shown above the calendars, already translated
  std::optional<FaixaDoCalendario> inicial;
};

// The dialog itself (window name "faixa-de-datas", calendars "faixa-inicio"
// and "faixa-fim", buttons "faixa-cancelar" and "faixa-ok"), transient for
// `origem`'s window.
GtkWidget* novoDialogoDeFaixa(GtkWidget* origem, const OpcoesDaFaixa& opcoes);
// The range shown in a dialog made above, or none while it is out of bounds
// or ends before it starts.
std::optional<FaixaDoCalendario> faixaEscolhida(GtkWidget* dialogo);

// Shows the dialog; none when it is cancelled or closed.
base::Tarefa<std::optional<FaixaDoCalendario>> escolherFaixaDeDatas(GtkWidget* origem, OpcoesDaFaixa opcoes);

} // namespace zerezi::dialogos
