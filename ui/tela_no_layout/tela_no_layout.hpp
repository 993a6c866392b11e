#pragma once
// Secondary screens: in the layout area over the chat when the chat page
// hosts it (a wide main window), else pushed as pages of a navigator.
#include <functional>
#include <optional>
#include <string>

#include "base/ouvivel.hpp"
#include "ui/tela_no_layout/destino_do_trilho.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class Navegador;
class PilhaDePaginas;

// One screen to show in the area.
struct TelaNoLayout {
  std::string id; // "arquivadas", "ajustes"…
  std::function<GtkWidget*()> construtor;
  std::optional<DestinoDoTrilho> destino;
};

// The screen open in the layout area; listeners are told on every change.
class TelasNoLayout : public base::Ouvivel {
public:
  static TelasNoLayout& instance();

  const std::optional<TelaNoLayout>& atual() const { return atual_; }
  // Plus 1 at every opening: each screen gets a fresh area and navigator.
  int contador() const { return contador_; }
  // Set by the chat page at each layout: whether it hosts the area now.
  bool hospedaTelas() const { return hospedaTelas_; }
  void definirHospedaTelas(bool hospeda);
  // The navigator of the area on screen, or nullptr.
  PilhaDePaginas* navegadorDaArea() const { return navegadorDaArea_; }
  void _definirNavegadorDaArea(PilhaDePaginas* navegador) { navegadorDaArea_ = navegador; }

  static void abrir(TelaNoLayout tela);
  // Closes the screen; nothing (and no notification) when none is open.
  static void fechar();
  // Back inside the area: pops the screen's own pages first, then the screen
  // itself. False when no screen is open.
  static bool voltar();
  // A screen is open in the area.
  static bool emUso();

private:
  TelasNoLayout() = default;
  std::optional<TelaNoLayout> atual_;
  int contador_ = 0;
  bool hospedaTelas_ = false;
  PilhaDePaginas* navegadorDaArea_ = nullptr;
};

// Opens the screen `id` (built by `construtor`). With the layout area hosted
// the navigator goes back to its first page and the screen opens in the
// area; else the screen is pushed on the navigator as a page (not twice the
// same on top). `aoFechar` runs once the screen is open in the area, or
// once the pushed page is gone.
void abrirTela(const std::string& id, const std::function<GtkWidget*()>& construtor, Navegador& navegador,
               std::optional<DestinoDoTrilho> destino, std::function<void()> aoFechar = {});

// The area over `conteudo` (the chat page's columns beside its rail): the
// screen open in the area is laid over it while the chat page hosts the
// area; when it stops hosting, the screen moves to a page of the root
// navigator. Going away, it stops hosting.
GtkWidget* HospedeDasTelas(GtkWidget* conteudo);

// The area showing one screen over its own navigator: an empty background
// page under the screen's page. Back to the background, the area closes
// unless another screen was opened since.
GtkWidget* AreaDaTelaNoLayout(const TelaNoLayout& tela);

namespace DentroDoLayout {
// `w` stands inside the layout area.
bool de(GtkWidget* w);
} // namespace DentroDoLayout

// The navigator pages opened from `w` go to: the layout area's when `w` is
// inside it, else the root navigator.
Navegador* navegadorDe(GtkWidget* w);

// Takes `pagina` off its navigator from the main loop, after the task that
// asked has ended; nothing when it has left the screens by then.
void desempilharDepois(GtkWidget* pagina);

} // namespace zerezi
