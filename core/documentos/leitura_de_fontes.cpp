// The conversations of one import source, through the reader registered for it.
#include <stdexcept>

#include "core/documentos/importador.hpp"

namespace zerezi {

std::map<std::string, Importador::Leitor>& Importador::leitores() {
  static std::map<std::string, Leitor> m;
  return m;
}

base::Tarefa<std::vector<ConversaDeFora>> Importador::ler(std::string fonte) {
  auto it = leitores().find(fonte);
  if (it == leitores().end() || !it->second) throw std::runtime_error("fonte de importação desconhecida: " + fonte);
  auto leitura = it->second();
  co_return co_await std::move(leitura);
}

} // namespace zerezi
