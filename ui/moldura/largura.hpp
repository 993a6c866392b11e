#pragma once
// Dropdown panels anchored at the element that opens them.
#include <functional>

#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi::largura {

struct OpcoesDoDropdown {
  int largura = 400;
  int alturaMax = 480;
};

// The margin kept free above and below a panel inside the window.
inline constexpr int kMargemDaJanela = 24;

// The panel's height: at most `alturaMax`, fitted between the window's top
// and bottom margins, never under a usable minimum.
int alturaDoDropdown(int alturaMax, int alturaDaJanela);

// Builds the panel's content; `fechar` closes the panel.
using Construtor = std::function<GtkWidget*(std::function<void()> fechar)>;

// Opens at once and answers the panel (a GtkPopover); `aoFechar` runs once
// when it closes or goes away.
GtkWidget* mostrarDropdown(GtkWidget* ancora, const Construtor& construtor, OpcoesDoDropdown opcoes,
                           std::function<void()> aoFechar = {});

// Completes when the panel closes.
base::Tarefa<void> abrirDropdown(GtkWidget* ancora, Construtor construtor, OpcoesDoDropdown opcoes = {});

} // namespace zerezi::largura
