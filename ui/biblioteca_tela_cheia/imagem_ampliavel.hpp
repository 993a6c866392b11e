#pragma once
// A picture fitted in its box that zooms (Ctrl with the wheel, a pinch) from
// 1 to 5 times and pans by dragging; or, for a covered sensitive picture, a
// blur that holds none of its detail.
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

namespace biblioteca_ui {

inline constexpr double kEscalaMinimaDaImagem = 1.0, kEscalaMaximaDaImagem = 5.0;

enum class ModoDaImagem { nitida, desfocada };

// Named `nome`; decodes `fonte` off the main loop.
GtkWidget* imagemAmpliavel(AppState& estado, const std::string& fonte, ModoDaImagem modo, const std::string& nome);

// The zoom now, 1 when `imagem` is no such view.
double escalaDaImagem(GtkWidget* imagem);
// Multiplies the zoom, kept within 1..5, around the point (x, y) of the view.
void ampliarImagem(GtkWidget* imagem, double fator, double x, double y);
// Moves a zoomed picture by (dx, dy); false when it is not zoomed (nothing to pan).
bool moverImagem(GtkWidget* imagem, double dx, double dy);
// The picture has been decoded (or failed to).
bool imagemPronta(GtkWidget* imagem);

} // namespace biblioteca_ui
} // namespace zerezi
