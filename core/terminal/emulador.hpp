#pragma once
// The screen a terminal writes into. The screens install a factory that makes
// the emulator widget's buffer; without one (tests, no display) a plain
// in-memory buffer keeps the text.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zerezi {

class EmuladorDeTerminal {
public:
  virtual ~EmuladorDeTerminal() = default;

  // Shell output or a status line, UTF-8 with its escape sequences.
  virtual void escrever(std::string_view texto) = 0;
  // Empties the buffer and puts the cursor at row 0, column 0.
  virtual void limpar() = 0;
  virtual int colunas() const = 0;
  virtual int linhas() const = 0;
  // The text of the last `n` lines of the buffer (scrollback included),
  // oldest first, without escape sequences.
  virtual std::vector<std::string> ultimasLinhas(int n) const = 0;

  // Set by the terminal: what the person types (or the AI sends) and the new
  // size when the view resizes the grid.
  std::function<void(std::string_view texto)> aoDigitar;
  std::function<void(int colunas, int linhas)> aoRedimensionar;

  // Text sent as if typed: the same path as the person's keys.
  void digitar(std::string_view texto) {
    if (aoDigitar) aoDigitar(texto);
  }
};

using FabricaDeEmulador = std::function<std::unique_ptr<EmuladorDeTerminal>()>;

// Installed by the screens at start; an empty factory brings back the
// in-memory buffer.
void definirFabricaDeEmulador(FabricaDeEmulador fabrica);
// A new buffer of 80 columns by 24 rows with 8000 lines of scrollback.
std::unique_ptr<EmuladorDeTerminal> novoEmulador();
// The in-memory buffer whatever the factory: what a screen buffer keeps
// until it is first shown.
std::unique_ptr<EmuladorDeTerminal> novoEmuladorEmMemoria();

} // namespace zerezi
