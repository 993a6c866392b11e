#pragma once
// The screenshot review: before the screenshot joins a report the person
// covers with black rectangles whatever must not leave the computer; only
// the covered PNG comes back.
#include <optional>
#include <vector>

#include "base/tarefa.hpp"
#include "vexo/captura.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class VexoAnexo;
class VexoSessao;
class VexoTextos;

// A cover in coordinates of the image, each 0..1.
struct CoberturaDaCaptura {
  double x = 0, y = 0, largura = 0, altura = 0;
  bool operator==(const CoberturaDaCaptura&) const = default;
};

// The rectangle spanned by two points of an area of `largura` × `altura`,
// in either order, divided by the area's size and clamped to 0..1.
CoberturaDaCaptura coberturaNormalizada(double x0, double y0, double x1, double y1, double largura,
                                        double altura);

// A cover moved by (dx, dy) and grown by (dl, da), in parts of the image:
// kept whole inside it and never smaller than kMenorLadoDaCobertura a side.
inline constexpr double kMenorLadoDaCobertura = 0.01;
CoberturaDaCaptura coberturaAjustada(CoberturaDaCaptura c, double dx, double dy, double dl, double da);

// A copy of the screenshot with every cover filled in opaque black, as PNG.
// Reads only the surface's pixels: safe on a worker while the screen draws
// the same surface (nothing may write to it meanwhile).
std::vector<unsigned char> capturaCobertaEmPng(cairo_surface_t* captura,
                                               const std::vector<CoberturaDaCaptura>& coberturas);

// Shows the review over the window of `contexto` and answers the covered
// "captura.png", or none when the dialog was closed without attaching. The
// screenshot, the texts and the session are borrowed until it answers.
base::Tarefa<std::optional<VexoAnexo>> revisarCaptura(GtkWidget* contexto, ImagemDaCaptura captura,
                                                      const VexoTextos& textos, VexoSessao& sessao);

} // namespace zerezi
