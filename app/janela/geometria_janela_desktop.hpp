#pragma once
// Keeping a restored window on a usable screen area.
#include <stdexcept>
#include <string>
#include <vector>

#include "app/janela/gerenciador_de_janelas.hpp"

namespace zerezi {

// A bad argument of limitarJanelaRestaurada: which one, and its value.
class ArgumentoDaJanelaInvalido : public std::invalid_argument {
public:
  ArgumentoDaJanelaInvalido(std::string nome, const std::string& mensagem, Retangulo valor);
  const std::string& nome() const { return nome_; }
  // The rectangle refused (all zero when the list of areas was empty).
  const Retangulo& valor() const { return valor_; }

private:
  std::string nome_;
  Retangulo valor_;
};

// The remembered rectangle moved and shrunk as little as needed to lie inside
// one usable area: the one it overlaps most (the earlier on a tie); when it
// overlaps none, the area holding the centre of `fallback`, else the one
// `fallback` overlaps most. Throws ArgumentoDaJanelaInvalido for a rectangle
// that is not finite with a positive size ("desejada", "fallback", then each
// of "areasUteis"), or an empty list of areas.
Retangulo limitarJanelaRestaurada(const Retangulo& desejada, const std::vector<Retangulo>& areasUteis,
                                  const Retangulo& fallback);

} // namespace zerezi
