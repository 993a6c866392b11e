#pragma once
// Any media source decoded on a worker at the size it is shown, never larger
// than the picture itself.
#include <string>

#include "base/objeto_g.hpp"
#include "base/tarefa.hpp"

typedef struct _GdkPixbuf GdkPixbuf;
typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

// A sensitive picture is drawn from this few pixels a side and blown up: a
// blur that keeps no detail of the original.
inline constexpr int kLadoDoDesfoque = 16;

// How a decoded picture meets its box: inside it, or covering it (its
// shorter side fills the box, to be cropped to it).
enum class Encaixe { caber, cobrir };

// Fits inside `largura` x `altura` (a side of 0 or less leaves that side
// free), or covers it; never larger than the picture. Nothing when it does
// not decode. Safe on any thread.
GdkPixbuf* decodificarArquivoNoTamanho(const std::string& caminho, int largura, int altura,
                                       Encaixe encaixe = Encaixe::caber);
GdkPixbuf* decodificarBytesNoTamanho(const std::string& bytes, int largura, int altura,
                                     Encaixe encaixe = Encaixe::caber);

// The source's picture: a local file read in place, a data: address, a web
// address or an account route, whose bytes stay in memory. Nothing on any
// failure, including a change of account while it loads. Without a state
// an account route gives nothing and no stamp is checked.
base::Tarefa<base::ObjetoG<GdkPixbuf>> carregarImagemDaFonte(AppState* estado, std::string fonte, int largura,
                                                             int altura, Encaixe encaixe = Encaixe::caber);

// A view that shows the source at most `largura` x `altura` once decoded: a
// spinner meanwhile and a broken-image icon on failure. `cobrir` crops to
// fill the box.
GtkWidget* ImagemDeArquivo(AppState* estado, const std::string& fonte, bool cobrir, int largura, int altura);

} // namespace zerezi
