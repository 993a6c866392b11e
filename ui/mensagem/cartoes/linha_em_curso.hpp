#pragma once
// A tool call still running: a spinner, the count of lines received while
// the model writes a file (counted up in an animation) and its label.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

struct EntradasDaLinhaEmCurso {
  std::string rotulo;
  std::optional<std::pair<std::string, std::int64_t>> escrevendo;
};

GtkWidget* LinhaEmCurso(const EntradasDaLinhaEmCurso& entradas);
// A new line count animates from the count shown now.
void atualizarLinhaEmCurso(GtkWidget* linha, const EntradasDaLinhaEmCurso& entradas);
// The count shown now, for tests.
std::int64_t contagemMostrada(GtkWidget* linha);

} // namespace zerezi
