#pragma once
// The application as the report assistant shows it to the maker: each
// window's content inside one capture boundary, drawn on demand into an
// image at most 1920 pixels on its longer side.
#include <memory>

typedef struct _GtkWidget GtkWidget;
typedef struct _cairo_surface cairo_surface_t;

namespace zerezi {

// A screenshot: a cairo image surface (RGB24), freed with its last holder.
using ImagemDaCaptura = std::shared_ptr<cairo_surface_t>;

class VexoCaptura {
public:
  // The mark every boundary carries (object data key and debug label).
  static constexpr const char* limite = "vexo:captura";
  // The longer side of a screenshot, in pixels.
  static constexpr int ladoMaximo = 1920;

  // Wraps a window's content (floating) in the capture boundary.
  static GtkWidget* envolver(GtkWidget* conteudo);

  // The boundary of the window that holds `dentroDe` (else of the active
  // window, else the last one made) drawn at 1920 / its longer side, at most
  // 1:1. None when there is no boundary or it has no size yet.
  static ImagemDaCaptura capturar(GtkWidget* dentroDe = nullptr);

  // The same drawing of a given boundary (tests, the benchmark).
  static ImagemDaCaptura capturarLimite(GtkWidget* limite);
};

} // namespace zerezi
