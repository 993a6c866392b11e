#pragma once
// The picture an avatar or a logo draws over its fallback: from bytes in
// memory or from the team service, the one on screen kept until the next is
// ready, so a list being redrawn never flashes back to initials.
#include <cstdint>
#include <string>

#include "base/objeto_g.hpp"

typedef struct _GtkWidget GtkWidget;
typedef struct _GdkPixbuf GdkPixbuf;
typedef struct _cairo cairo_t;

namespace zerezi {

class ImagemEmTroca {
public:
  // `dono` holds this object until it is finalized; `area` is redrawn when
  // the picture changes.
  ImagemEmTroca(GtkWidget* dono, GtkWidget* area) : dono_(dono), area_(area) {}
  ImagemEmTroca(const ImagemEmTroca&) = delete;
  ImagemEmTroca& operator=(const ImagemEmTroca&) = delete;

  // `bytes` first, else `foto` through the team loader, at `largura` pixels.
  void pedir(const std::string& bytes, const std::string& foto, int largura);
  // A photo asked for before the team credential was cached is asked again
  // once it is; call on every draw.
  void tentarDeNovo();
  // The picture to draw, or none for the fallback.
  GdkPixbuf* imagem() const { return imagem_.get(); }

private:
  void receber(std::uint64_t vez, const std::string& chave, GdkPixbuf* imagem);

  GtkWidget* dono_;
  GtkWidget* area_;
  base::ObjetoG<GdkPixbuf> imagem_;
  std::string mostrada_; // what imagem_ is of
  std::string pedida_;   // what is on its way
  std::uint64_t vez_ = 0;
  std::string fotoSemCredencial_;
  int larguraSemCredencial_ = 0;
};

// Paints `imagem` scaled to cover the `lado` square at the origin, centred;
// the caller has set the clip.
void pintarCobrindo(cairo_t* cr, GdkPixbuf* imagem, double lado);

// `texto` centred in the `lado` square at the origin, in the colour (r, g, b),
// `tamanho` pixels high at `peso` (PangoWeight).
void pintarInicial(cairo_t* cr, GtkWidget* w, const std::string& texto, double lado, double tamanho, int peso, double r,
                   double g, double b);

// The first character of the trimmed text in upper case; "?" when blank.
std::string inicialDe(const std::string& texto);

} // namespace zerezi
