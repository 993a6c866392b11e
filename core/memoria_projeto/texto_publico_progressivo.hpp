#pragma once
// The visible part of a model's answer while it streams: private context
// blocks the model echoes (their markers in any letter case) and an answer
// that is an internal note are left out. The work of each update is
// proportional to what arrived since the last one.
#include <cstddef>
#include <string>
#include <string_view>

namespace zerezi {

class TextoPublicoProgressivo {
public:
  // `destino` already holds the visible text of earlier passes; the filter
  // appends to it and must not outlive it.
  explicit TextoPublicoProgressivo(std::string& destino);

  // `bruto` is every delta of this pass joined, including internal blocks.
  void atualizar(std::string_view bruto);
  // After `bruto` lost its tail.
  void reporAposRetirada(std::string_view bruto);
  // At the end: what was held back for a possible block opening is shown.
  void concluir(std::string_view bruto);

private:
  enum class Inicio { aberto, publico, nota };
  // The visible text goes through here: the start of an answer is held while
  // it could still be an internal note's prefix, and a note is never shown.
  void mostrar(std::string_view trecho);
  Inicio inicioDoDestino() const;

  std::string& destino_;
  std::size_t base_;
  std::size_t lido_ = 0;
  bool dentro_ = false;
  Inicio inicio_;
  std::string retido_;
};

} // namespace zerezi
