#pragma once
// The terminal's screen buffer as the screens make it: a VTE widget, made
// (and the emulator plug-in opened) only when a view first shows it; until
// then the raw output's tail is kept for the widget to replay, so a terminal
// the person never looks at costs no emulator. The plain in-memory buffer
// runs beside it and answers the text of the lines: VTE parses what it is
// fed later, on the main loop.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/objeto_g.hpp"
#include "core/terminal/emulador.hpp"
#include "ui/vista/tema.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

struct LinhaTocada {
  std::string texto;
  int coluna = 0;
};

class EmuladorNaTela final : public EmuladorDeTerminal {
public:
  static constexpr long kRolagem = 8000;
  static constexpr int kMargem = 8;
  // The raw output kept for the replay, cut at a line break.
  static constexpr std::size_t kCaudaMaxima = 512 * 1024;
  // What VTE is given per frame while output floods in, between these, and
  // how long a slice may keep the main loop busy: at one frame a flood took
  // 2.5 times VTE's own time to draw, at 20 ms it keeps pace with VTE with
  // the longest stall about half of VTE's own.
  static constexpr std::size_t kFatiaMinima = 8 * 1024;
  static constexpr std::size_t kFatiaMaxima = 1024 * 1024;
  static constexpr unsigned kQuadroMs = 16;
  static constexpr std::int64_t kOcupadoMaximoUs = 20000;
  // Output waiting for VTE past this is skipped down to the last stretch.
  static constexpr std::size_t kPendenteMaximo = 4 * 1024 * 1024;
  static constexpr std::size_t kPendenteAposCorte = 256 * 1024;

  EmuladorNaTela();
  ~EmuladorNaTela() override;

  void escrever(std::string_view texto) override;
  void limpar() override;
  int colunas() const override;
  int linhas() const override;
  std::vector<std::string> ultimasLinhas(int n) const override;

  // The widget, made on the first call and kept with the terminal while no
  // view holds it; null when the emulator plug-in could not be opened.
  GtkWidget* widget();
  bool temWidget() const { return static_cast<bool>(vte_); }
  void aplicarTema(Brilho brilho);
  // Told when the widget's text changed; set by the view that shows it.
  std::function<void()> aoMudarNaTela;

  // The last `n` lines as the widget has drawn them so far; none without it.
  std::vector<std::string> linhasNaTela(int n) const;
  // The buffer line under a point of the widget and the column there.
  std::optional<LinhaTocada> linhaEm(double x, double y) const;

  // The screens' buffer behind a terminal's, or null for another kind.
  static EmuladorNaTela* de(EmuladorDeTerminal& emulador);

private:
  std::unique_ptr<EmuladorDeTerminal> memoria_;
  static int alimentar(void* dados);
  void agendarAlimentacao();
  void cortarEnchente();

  std::string cauda_;
  std::string aAlimentar_; // for the widget, not fed yet
  unsigned alimentacao_ = 0;
  std::size_t fatia_ = 64 * 1024;
  std::int64_t ultimaFatia_ = 0; // when the last slice went, 0 when none is pending
  base::ObjetoG<GtkWidget> vte_;
};

// Installs the factory: every terminal made from now on gets this buffer.
void instalarEmuladorDeTerminal();

} // namespace zerezi
