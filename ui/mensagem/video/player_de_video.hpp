#pragma once
// A generated video on this computer: its cover with a play badge, blurred
// while sensitive, handed to the desktop's player when tapped. And the
// backdrop of a video still being made.
#include <functional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;
typedef struct _cairo cairo_t;
typedef struct _GdkRGBA GdkRGBA;

namespace zerezi {

struct OpcoesDoReprodutor {
  // Opens the file; by default through the desktop's default program, which
  // refuses anything that can run. A failure shows its text as a top notice.
  std::function<base::Tarefa<void>(std::string)> abrir;
};

// Named "video-reprodutor"; the reveal button of a sensitive video is "video-revelar".
GtkWidget* ReprodutorDoVideo(const std::string& caminho, double proporcao, bool sensivel,
                             OpcoesDoReprodutor opcoes = {});

// The cover beside a video: its final ".mp4" replaced by ".webp".
std::string capaDoVideo(const std::string& caminho);

// What the backdrop draws for a canvas and an animation value t in [0, 1].
struct Pontinho {
  double x, y, raio, opacidade;
};
struct FuroDoFilme {
  double x, y; // top-left of a 12 × 8 hole
};
struct DesenhoDoVideoSendoCriado {
  std::vector<Pontinho> pontos;
  std::vector<FuroDoFilme> furos;
};
DesenhoDoVideoSendoCriado desenhoDoVideoSendoCriado(double largura, double altura, double t);
void pintarVideoSendoCriado(cairo_t* cr, double largura, double altura, double t, const GdkRGBA& cor);

} // namespace zerezi
