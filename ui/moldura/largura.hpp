#pragma once
// Dropdown panels anchored at the element that opens them.
#include <functional>
#include <string>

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

struct OpcoesDoPainel {
  int largura = 560;
  int altura = 620;
  bool dispensavel = true; // Escape and the window's close button close it
  std::string nome;        // the panel window's name
};

// A modal panel over the root navigator's window, at most that large inside
// its safe area. `aoFechar` runs once when it closes or goes away. Answers
// the panel window.
GtkWidget* abrirPainel(const Construtor& construtor, OpcoesDoPainel opcoes = {}, std::function<void()> aoFechar = {});

} // namespace zerezi::largura
