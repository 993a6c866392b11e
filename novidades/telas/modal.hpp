#pragma once
// The modal that pages through a few news entries.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "novidades/tema.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

struct Novidade;

// The modal's content for `novidades` (not empty); `fechar` closes it. The
// see-all button shows only with `aoVerTodas`.
GtkWidget* ModalNovidades(std::vector<Novidade> novidades, std::string lingua, TemaNovidades tema,
                          std::function<void()> aoVerTodas, std::function<void()> fechar);

// Opens the modal over the window and completes once it closes, whichever
// way; with no entries completes at once.
base::Tarefa<void> mostrarNovidades(std::string lingua, std::vector<Novidade> novidades, TemaNovidades tema,
                                    std::function<void()> aoVerTodas = {});

} // namespace zerezi
