#pragma once
// Transient messages as notices at the top of the window. A page describes
// the message (text or a content view, background colour, duration, an
// action) and hands it over; the notice's tone comes from what it says.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ui/avisos_na_tela/faixa_do_topo.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

// The toolkit's usual duration of a message: 5 s without an action and 8 s
// with one on screen; any other duration stays as given.
inline constexpr std::chrono::milliseconds kDuracaoPadraoDoAviso{4000};

// The description of a message.
struct AvisoNoTopo {
  std::string texto; // already translated
  std::chrono::milliseconds duracao = kDuracaoPadraoDoAviso;
  bool persistente = false; // stays until closed
  std::string rotuloDaAcao;
  std::function<void()> acao;
  std::optional<std::uint32_t> cor; // background, 0xRRGGBB
  std::string icone;                // icon name
  // A content view instead of `texto`: its texts and first icon are read;
  // one that cannot be read is shown as it is.
  GtkWidget* conteudo = nullptr;
};

// The notice for a description.
FaixaCompartilhada faixaDoSnackBar(const AvisoNoTopo& aviso);

// Shows the notice on the app's overlay, else the root navigator's; listed
// until an overlay is known when there is none.
void avisarNoTopo(AvisoNoTopo aviso);
// The same from a screen: the overlay around `tela` when it stands in a
// modal panel over the window, else the app's overlay, else the nearest one
// around `tela`. Answers the strip drawn (a GtkRevealer), or nullptr.
GtkWidget* avisarNoTopo(GtkWidget* tela, AvisoNoTopo aviso);

namespace aviso_no_topo {

// The hue in degrees of a saturated, neither dark nor pale colour (0xRRGGBB).
std::optional<double> matiz(std::uint32_t rgb);
bool ehErro(std::optional<std::uint32_t> cor, const std::string& icone, const std::string& texto);
bool ehSucesso(std::optional<std::uint32_t> cor, const std::string& icone);

struct Leitura {
  bool legivel = false;
  std::string texto; // the texts joined by spaces
  std::string icone; // the first icon met
};
// Reads a content view made of labels, icons, boxes and plain wrappers.
Leitura lerConteudo(GtkWidget* conteudo);

} // namespace aviso_no_topo

} // namespace zerezi
