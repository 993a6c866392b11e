#pragma once
// The colours and sizes of the news views, as CSS colours of the current
// scheme, so the views follow a light or dark theme by themselves.
#include <optional>
#include <string>

namespace zerezi {

struct CoresNovidades {
  std::string fundo;
  std::string destaque;
  std::string sobreDestaque;
  std::string texto;
  std::string textoSuave;
};

struct TemaNovidades {
  std::optional<std::string> destaque; // a CSS colour; none: the scheme's primary
  int raio = 20;
  int larguraMaxima = 520;

  CoresNovidades resolver() const;
};

} // namespace zerezi
