#pragma once
// The companion's mascot floating over the chat page's content: a 96 x 96
// box in a bottom corner with its alert balloon, its eyes following the
// pointer anywhere in the window.
#include <functional>
#include <optional>
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;
struct Dazudir;

using ConstrutorDoBalao = std::function<GtkWidget*(const Dazudir& dazudir)>;

// `dazudirDaConversa`: the companion of the conversation open in the page,
// read again on every change of `estado`. Answers the wrapper that replaces
// `filho` in the page.
GtkWidget* MascoteFlutuante(AppState& estado, GtkWidget* filho,
                            std::function<std::optional<std::string>()> dazudirDaConversa,
                            ConstrutorDoBalao balao = {});

namespace mascote_flutuante {

struct Posicao {
  double x = 0;
  double y = 0;
};

// The box's place in a W x H area for a drag offset from its anchor corner
// (bottom right, or bottom left), kept inside the area.
Posicao caixa(double largura, double altura, bool direita, Posicao deslocamento);
// The balloon's left edge and width; `acima`: its bottom sits 4 pixels over
// the box, else its top 4 pixels under it.
struct Balao {
  double esquerda = 0;
  double largura = 0;
  bool acima = true;
};
Balao balao(double largura, Posicao caixa);

// For tests: the wrapper's shown companion (empty when hidden), its box's
// place in the wrapper, and its drag offset.
std::string dazudirMostrada(GtkWidget* flutuante);
std::optional<Posicao> posicaoDaCaixa(GtkWidget* flutuante);
// Moves as one drag update would.
void arrastar(GtkWidget* flutuante, double dx, double dy);

} // namespace mascote_flutuante

} // namespace zerezi
