#include "mensagens/estado/ferramentas_de_mensagens.hpp"

namespace zerezi {

FerramentasDeMensagens& FerramentasDeMensagens::instance() {
  static FerramentasDeMensagens f;
  return f;
}

std::vector<FerramentaSpec> FerramentasDeMensagens::especs() const { return {}; }

} // namespace zerezi
