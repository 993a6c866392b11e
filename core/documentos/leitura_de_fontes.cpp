// The conversations of one import source, through the reader registered for it.
#include "core/documentos/importador.hpp"

namespace zerezi {

namespace importador {
// The readers of the sources this computer's logs are looked for in.
std::map<std::string, Importador::Leitor> leitoresConhecidos();
} // namespace importador

std::map<std::string, Importador::Leitor>& Importador::leitores() {
  static std::map<std::string, Leitor> m = importador::leitoresConhecidos();
  return m;
}

base::Tarefa<std::vector<ConversaDeFora>> Importador::ler(std::string fonte) {
  auto it = leitores().find(fonte);
  if (it == leitores().end() || !it->second) co_return std::vector<ConversaDeFora>{};
  auto leitura = it->second();
  co_return co_await std::move(leitura);
}

} // namespace zerezi
