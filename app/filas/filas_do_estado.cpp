#include "app/filas/filas_do_estado.hpp"

#include "app/estado/app_state.hpp"
#include "data/registros/message.hpp"

namespace zerezi {

FilasDoEstado::FilasDoEstado() = default;
FilasDoEstado::~FilasDoEstado() = default;

const std::vector<Message>& FilasDoEstado::filaDe(const std::string& id) const {
  static const std::vector<Message> vazia;
  auto it = filas.find(id);
  return it == filas.end() ? vazia : it->second;
}

bool FilasDoEstado::_temFilaAndando(const std::string& id) const {
  return !filaDe(id).empty() && !motivosDeParada.count(id);
}

void FilasDoEstado::limparFilas() {
  filas.clear();
  motivosDeParada.clear();
}

} // namespace zerezi
