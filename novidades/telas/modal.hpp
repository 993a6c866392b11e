#pragma once
// The modal that pages through a few news entries.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

struct Novidade;

// The colours of the news views, as CSS colours of the current scheme.
struct CoresNovidades {
  std::string fundo;
  std::string destaque;
  std::string sobreDestaque;
  std::string texto;
  std::string textoSuave;
};

struct TemaNovidades {
  std::optional<std::string> destaque; // a CSS colour; none: the scheme's primary
  int raio = 20;
  int larguraMaxima = 520;

  CoresNovidades resolver() const;
};

// The application's theme: its primary colour as the accent.
TemaNovidades temaDasNovidades();

// The modal's content for `novidades` (not empty); `fechar` closes it. The
// see-all button shows only with `aoVerTodas`.
GtkWidget* ModalNovidades(std::vector<Novidade> novidades, std::string lingua, TemaNovidades tema,
                          std::function<void()> aoVerTodas, std::function<void()> fechar);

// Opens the modal over the window and completes once it closes, whichever
// way; with no entries completes at once.
base::Tarefa<void> mostrarNovidades(std::string lingua, std::vector<Novidade> novidades, TemaNovidades tema,
                                    std::function<void()> aoVerTodas = {});

} // namespace zerezi
