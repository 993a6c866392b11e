#pragma once
// A companion's mascot in a square: a frame of its sprite sheets, chosen by
// mood and gaze, or the drawn character while they load (or for a drawn
// look); the live mascot that takes its mood from the companion's watcher
// and looks at the pointer through the nearest gaze carrier above it.
#include <functional>
#include <optional>
#include <string>

#include "base/ouvivel.hpp"
#include "dazudirs/presenca.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

struct AparenciaDaDazudir;
struct Dazudir;
enum class HumorDaDazudir;

// The compass of the sheets' frame names: L is right, S is down.
enum class DirecaoDaDazudir { L, SE, S, SO, O, NO, N, NE };
const char* nomeDaDirecao(DirecaoDaDazudir direcao);

// `olhar` is x to the right, y downwards, each axis -1..1 (others clamped,
// a non-finite one counts as 0). `aoTocar` runs on a click anywhere in it.
GtkWidget* mascoteDaDazudir(const AparenciaDaDazudir& aparencia, HumorDaDazudir humor, DirecaoDaDazudir direcao,
                            double tamanho, PontoDaDazudir olhar = {}, std::function<void()> aoTocar = {});

namespace mascote {
// A look of another id or kind loads its sheets again; colour and mood do not.
void definirAparencia(GtkWidget* mascote, const AparenciaDaDazudir& aparencia);
void definirHumor(GtkWidget* mascote, HumorDaDazudir humor);
// At most one change shown per 66 ms; the last one always shows.
void definirOlhar(GtkWidget* mascote, PontoDaDazudir olhar);

// What the square shows now: the sheet frame's name, or empty while the
// drawn character stands in; and the gaze as displayed.
std::string quadroMostrado(GtkWidget* mascote);
PontoDaDazudir olharMostrado(GtkWidget* mascote);
} // namespace mascote

// The way the mascot looks for a mood and a displayed gaze: only a neutral
// mascot follows a gaze at least 0.18 long.
std::optional<DirecaoDaDazudir> direcaoDoOlhar(HumorDaDazudir humor, PontoDaDazudir olhar);
// The expression-sheet frame of a mood, and the base sheet's frame for
// sheets without the newer expressions.
const char* quadroDaExpressao(HumorDaDazudir humor);
std::string quadroDaBase(HumorDaDazudir humor, DirecaoDaDazudir direcao);

// The live mascot of one companion; nothing shows while signed out, with the
// mascots off, or for a companion the engine does not know.
GtkWidget* mascoteVivoDaDazudir(const Dazudir& dazudir, double tamanho);

// The gaze carrier: the point (in the toplevel window's coordinates) the
// mascots below a widget look at.
class OlharDaDazudir : public base::Ouvivel {
public:
  using Seguir = std::function<void(PontoDaDazudir)>;

  // Places a carrier on `area`, kept as long as the widget; `seguir`, when
  // given, takes observed points instead of `alvo`.
  static OlharDaDazudir& colocar(GtkWidget* area, Seguir seguir = {});
  // The nearest carrier at or above `widget`, or none.
  static OlharDaDazudir* de(GtkWidget* widget);
  // Tells the nearest carrier that the mascot should look at `ponto`.
  static void observar(GtkWidget* widget, PontoDaDazudir ponto);

  const std::optional<PontoDaDazudir>& alvo() const { return alvo_; }
  void definirAlvo(std::optional<PontoDaDazudir> alvo);

private:
  explicit OlharDaDazudir(Seguir seguir) : seguir_(std::move(seguir)) {}
  std::optional<PontoDaDazudir> alvo_;
  Seguir seguir_;
};

} // namespace zerezi
