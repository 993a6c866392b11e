#pragma once
// The note shown while and after the house's own GPUs make an image or a
// video: where it comes from, the quality to expect and the queue.
#include <functional>
#include <optional>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

// `aoConectar` opens the page of connections; without it the link is not shown.
GtkWidget* TransparenciaDaMidia(bool ativa, std::optional<double> posicaoNaFila, std::optional<double> segundosEstimados,
                                std::function<void()> aoConectar = {});

} // namespace zerezi
