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
  // VTE parses and draws all it was fed in one stretch of the main loop, a
  // round about every 30 ms while output keeps coming: what it is given
  // between two rounds, between these, follows how long the last round kept
  // the loop stalled, aiming at kParadaAlvoUs so a round stays under a frame.
  static constexpr std::size_t kFatiaMinima = 8 * 1024;
  static constexpr std::size_t kFatiaMaxima = 512 * 1024;
  static constexpr std::int64_t kParadaAlvoUs = 10000;
  // While a round is awaited the loop is looked at this often: the longest
  // gap between two looks is the stall, at most this much too long.
  static constexpr unsigned kSondaMs = 2;
  // Fed this long without a redraw (the bytes changed nothing on screen), VTE
  // is given more anyway.
  static constexpr std::int64_t kEsperaMaximaUs = 60000;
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
  static int sondar(void* dados);
  static void aoDesenharNoVte(void* dados);
  void alimentar(std::int64_t agora);
  void fecharVolta();
  void cortarEnchente();

  std::string cauda_;
  std::string aAlimentar_; // for the widget, not fed yet
  unsigned sonda_ = 0;
  std::size_t fatia_ = 32 * 1024;
  // This round's: bytes fed since VTE last drew, when the first went, and
  // the longest stall of the loop since.
  std::size_t naVolta_ = 0;
  std::int64_t inicioDaVolta_ = 0;
  std::int64_t maiorParada_ = 0;
  std::int64_t ultimaSonda_ = 0;
  bool desenhou_ = false;
  base::ObjetoG<GtkWidget> vte_;
};

// Installs the factory: every terminal made from now on gets this buffer.
void instalarEmuladorDeTerminal();

} // namespace zerezi
