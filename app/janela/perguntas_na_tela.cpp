#include "app/janela/perguntas_na_tela.hpp"

namespace zerezi {

PerguntasNaTela& perguntasNaTela() {
  static PerguntasNaTela p;
  return p;
}

} // namespace zerezi
