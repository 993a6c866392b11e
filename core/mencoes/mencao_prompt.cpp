#include "core/mencoes/mencao_prompt.hpp"

namespace zerezi {

const char* nomeDoTipoMencao(TipoMencao tipo) {
  switch (tipo) {
  case TipoMencao::arquivo: return "arquivo";
  case TipoMencao::pasta: return "pasta";
  case TipoMencao::simbolo: return "simbolo";
  case TipoMencao::conversa: return "conversa";
  case TipoMencao::documento: return "documento";
  case TipoMencao::url: return "url";
  }
  return "arquivo";
}

} // namespace zerezi
