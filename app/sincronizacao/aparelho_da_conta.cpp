#include "app/sincronizacao/aparelho_da_conta.hpp"

#include <glib.h>
#include <nlohmann/json.hpp>

#include "app/estado/app_state.hpp"
#include "data/preferencias/store.hpp"
#include "sync/zi_vidu.hpp"

namespace zerezi {

struct AparelhoDaConta::Internos {
  std::optional<std::string> idEmCriacao;
};

AparelhoDaConta::AparelhoDaConta() : internos_(std::make_unique<Internos>()) {}
AparelhoDaConta::~AparelhoDaConta() = default;

base::Tarefa<std::string> AparelhoDaConta::garantirIdAparelho() {
  auto& s = app();
  if (auto id = s.store.idAparelho(); !id.empty()) co_return id;
  if (internos_->idEmCriacao) {
    // Another call is writing it: the same id, once it is stored.
    std::string id = *internos_->idEmCriacao;
    auto p = s.store.persistido();
    co_await std::move(p);
    co_return id;
  }
  std::string id = AppState::newId() + AppState::newId();
  std::erase(id, '-');
  internos_->idEmCriacao = id;
  try {
    auto escrita = s.store.setIdAparelho(id);
    co_await std::move(escrita);
  } catch (...) {
    internos_->idEmCriacao.reset();
    throw;
  }
  internos_->idEmCriacao.reset();
  co_return id;
}

base::Tarefa<void> AparelhoDaConta::atualizarNaoLidas() {
  auto& s = app();
  auto cliente = co_await s.clienteDaConta();
  if (!cliente) {
    if (s.naoLidas != 0) {
      s.naoLidas = 0;
      s.notifyListeners();
    }
    co_return;
  }
  try {
    auto pedido = cliente->_send("GET", cliente->_url("/inbox"));
    nlohmann::json r = co_await std::move(pedido);
    auto n = AppState::_num(&r, {"nao_lidas"});
    if (n && *n != s.naoLidas) {
      s.naoLidas = *n;
      s.notifyListeners();
    }
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    g_debug("[conta] nao li as notificacoes: %s", e.what());
  }
}

void AparelhoDaConta::_ligarPush() {}
base::Tarefa<void> AparelhoDaConta::registrarAparelho(bool) { co_return; }

} // namespace zerezi
