#pragma once
// What the shell printed during one command run or one typed reply: the head
// and the tail up to a cap, and a window of the most recent output where the
// end marker and prompts are looked for. Lengths count UTF-16 units.
#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

namespace zerezi {

class CapturaDeComando {
public:
  static constexpr std::size_t kTetoPadrao = 400000;
  static constexpr std::size_t kJanelaRecente = 8000;
  static constexpr std::size_t kCauda = 4000;

  explicit CapturaDeComando(std::size_t teto = kTetoPadrao) : teto_(teto) {}

  void write(std::string_view pedaco);
  // The last 4000 units of the recent window.
  std::string cauda() const;
  // Head, the cut notice when the middle was dropped, tail.
  std::string toString() const;

  std::size_t recebidos() const { return recebidos_; }
  bool cortado() const { return cortado_; }

  // Called once, at the next chunk holding "rc=" (a marker may have come).
  std::function<void()> aviso;

private:
  struct Pedaco {
    std::string texto;
    std::size_t unidades = 0;
  };
  std::size_t metade() const { return teto_ / 2; }
  void juntarAoFim(std::string resto, std::size_t unidades);

  std::size_t teto_;
  std::size_t recebidos_ = 0;
  std::string inicio_;
  std::size_t tamanhoDoInicio_ = 0;
  std::deque<Pedaco> fim_;
  // Bytes of fim_.front() already dropped, and the tail's units past them.
  std::size_t deslocamento_ = 0;
  std::size_t puladasDoPrimeiro_ = 0;
  std::size_t tamanhoDoFim_ = 0;
  bool cortado_ = false;
  std::deque<Pedaco> recentes_;
  std::size_t tamanhoRecente_ = 0;
};

} // namespace zerezi
