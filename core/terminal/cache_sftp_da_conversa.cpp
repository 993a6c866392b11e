#include "core/terminal/cache_sftp_da_conversa.hpp"

#include <chrono>

namespace zerezi {

namespace {

// Leaves the conversation's turn when the work ends, whichever way.
struct Saida {
  std::set<std::string>& ocupadas;
  std::string conversa;
  ~Saida() { ocupadas.erase(conversa); }
};

} // namespace

CacheSftpDaConversa& CacheSftpDaConversa::instance() {
  static CacheSftpDaConversa c;
  return c;
}

base::Tarefa<void> CacheSftpDaConversa::entrar(const std::string& conversaId) {
  while (ocupadas_.count(conversaId)) co_await base::esperar(std::chrono::milliseconds(2));
  ocupadas_.insert(conversaId);
}

void CacheSftpDaConversa::fecharEntrada(const std::string& conversaId) {
  const auto it = entradas_.find(conversaId);
  if (it == entradas_.end()) return;
  auto canal = std::move(it->second.canal);
  entradas_.erase(it);
  if (canal) canal->fechar();
}

base::Tarefa<ClienteSftp*> CacheSftpDaConversa::obter(std::string conversaId, ClienteSsh* cliente, std::string dono,
                                                      std::function<bool()> validar) {
  auto vez = entrar(conversaId);
  co_await std::move(vez);
  Saida saida{ocupadas_, conversaId};
  if (!validar()) co_return nullptr;
  if (const auto it = entradas_.find(conversaId);
      it != entradas_.end() && it->second.cliente == cliente && it->second.dono == dono)
    co_return it->second.canal.get();
  fecharEntrada(conversaId);
  if (!cliente || !abrirCanal || !validar()) co_return nullptr;
  auto abrir = abrirCanal(*cliente);
  std::unique_ptr<ClienteSftp> canal = co_await std::move(abrir);
  if (!canal) co_return nullptr;
  bool valido = false;
  try {
    valido = validar();
  } catch (...) {
    canal->fechar();
    throw;
  }
  if (!valido) {
    canal->fechar();
    co_return nullptr;
  }
  ClienteSftp* r = canal.get();
  entradas_[conversaId] = Entrada{cliente, std::move(dono), std::move(canal)};
  co_return r;
}

base::Tarefa<void> CacheSftpDaConversa::invalidar(std::string conversaId) {
  auto vez = entrar(conversaId);
  co_await std::move(vez);
  Saida saida{ocupadas_, conversaId};
  fecharEntrada(conversaId);
}

} // namespace zerezi
