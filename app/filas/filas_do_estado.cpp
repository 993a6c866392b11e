#include "app/estado/familias/filas_do_estado.hpp"

#include <algorithm>

#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "data/banco/db.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"

namespace zerezi {

FilasDoEstado::FilasDoEstado() = default;
FilasDoEstado::~FilasDoEstado() = default;

const std::vector<Message>& FilasDoEstado::filaDe(const std::string& id) const {
  static const std::vector<Message> vazia;
  auto it = filas.find(id);
  return it == filas.end() ? vazia : it->second;
}

const std::vector<Message>& FilasDoEstado::fila() const {
  static const std::vector<Message> vazia;
  const auto& c = nucleo(app()).current;
  return c ? filaDe(c->id()) : vazia;
}

bool FilasDoEstado::_temFilaAndando(const std::string& id) const {
  return !filaDe(id).empty() && !paradas.count(id);
}

void FilasDoEstado::limparFilasDaMemoria() {
  estadoFilas.limpar();
  filas.clear();
  ordemDasFilas.clear();
  paradas.clear();
}

base::Tarefa<void> FilasDoEstado::_restaurarFila(std::string id) {
  const auto geracao = estadoFilas.geracao();
  auto mensagens = co_await nucleo(app()).db.listMessages(id);
  // A shutdown or clear meanwhile: the answer is stale.
  if (geracao != estadoFilas.geracao()) co_return;
  std::vector<Message> fila;
  for (auto& m : mensagens)
    if (m.naFila()) fila.push_back(std::move(m));
  std::stable_sort(fila.begin(), fila.end(), [](const Message& a, const Message& b) { return a.createdAt < b.createdAt; });
  if (fila.empty()) {
    filas.erase(id);
  } else {
    filas[id] = std::move(fila);
  }
}

} // namespace zerezi
