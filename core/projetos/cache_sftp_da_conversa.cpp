#include "core/projetos/cache_sftp_da_conversa.hpp"

#include <glib.h>

#include <chrono>
#include <exception>
#include <utility>

namespace zerezi {

// A completion signal of the conversation's line. An operation destroyed
// while still waiting hands its place back: the one after it waits on the
// one before.
struct CacheSftpDaConversa::Marca {
  base::Cancelamento fim;
  bool comecou = false;
  std::shared_ptr<Marca> anterior;
};

// One operation's place in its conversation's line: given when it ends,
// whichever way, so the next one goes.
struct CacheSftpDaConversa::Vez {
  std::map<std::string, std::shared_ptr<Marca>>& fila;
  std::string conversa;
  std::shared_ptr<Marca> marca;
  ~Vez() {
    marca->fim.cancelar();
    const auto it = fila.find(conversa);
    if (it == fila.end() || it->second != marca) return;
    // Gone before its turn: whoever comes next waits on the one before.
    if (!marca->comecou && marca->anterior)
      it->second = marca->anterior;
    else
      fila.erase(it);
  }
};

CacheSftpDaConversa& CacheSftpDaConversa::instance() {
  static CacheSftpDaConversa c;
  return c;
}

base::Tarefa<std::shared_ptr<CacheSftpDaConversa::Vez>> CacheSftpDaConversa::_naVez(const std::string& conversaId) {
  auto marca = std::make_shared<Marca>();
  if (const auto it = fila_.find(conversaId); it != fila_.end()) marca->anterior = it->second;
  // Taken before waiting, so a later caller queues behind this one.
  fila_[conversaId] = marca;
  std::shared_ptr<Vez> vez(new Vez{fila_, conversaId, marca});
  while (marca->anterior) {
    const auto anterior = marca->anterior;
    if (!anterior->fim.cancelado()) {
      try {
        co_await base::esperar(std::chrono::hours(1), anterior->fim);
      } catch (const base::TarefaCancelada&) {
      }
      continue;
    }
    marca->anterior = anterior->comecou ? nullptr : anterior->anterior;
  }
  marca->comecou = true;
  co_return vez;
}

std::shared_ptr<ClienteSftp> CacheSftpDaConversa::_tirar(const std::string& conversaId) {
  const auto it = entradas_.find(conversaId);
  if (it == entradas_.end()) return nullptr;
  auto canal = std::move(it->second.canal);
  entradas_.erase(it);
  return canal;
}

void CacheSftpDaConversa::_fechar(std::shared_ptr<ClienteSftp> canal) {
  if (!canal) return;
  try {
    canal->fechar();
  } catch (const std::exception& e) {
    g_debug("[terminal] subcanal SFTP não fechou: %s", e.what());
  }
}

base::Tarefa<ClienteSftp*> CacheSftpDaConversa::obter(std::string conversaId, ClienteSsh* cliente, std::string dono,
                                                      std::function<bool()> validar) {
  auto esperar = _naVez(conversaId);
  const auto vez = co_await std::move(esperar);
  auto obtido = _obterNaVez(std::move(conversaId), cliente, std::move(dono), std::move(validar));
  std::shared_ptr<ClienteSftp> r = co_await std::move(obtido);
  co_return r.get();
}

base::Tarefa<std::shared_ptr<ClienteSftp>> CacheSftpDaConversa::obterPartilhado(std::string conversaId,
                                                                                ClienteSsh* cliente, std::string dono,
                                                                                std::function<bool()> validar) {
  auto esperar = _naVez(conversaId);
  const auto vez = co_await std::move(esperar);
  auto obtido = _obterNaVez(std::move(conversaId), cliente, std::move(dono), std::move(validar));
  co_return co_await std::move(obtido);
}

base::Tarefa<std::shared_ptr<ClienteSftp>> CacheSftpDaConversa::_obterNaVez(std::string conversaId,
                                                                            ClienteSsh* cliente, std::string dono,
                                                                            std::function<bool()> validar) {
  if (!validar || !validar()) co_return nullptr;
  if (const auto it = entradas_.find(conversaId);
      it != entradas_.end() && it->second.cliente == cliente && it->second.dono == dono)
    co_return it->second.canal;
  if (entradas_.count(conversaId)) {
    // Stale: the terminal reconnected or the account changed.
    _fechar(_tirar(conversaId));
    if (!validar()) co_return nullptr;
  }
  if (!cliente || !abrirCanal) co_return nullptr;
  auto abrir = abrirCanal(*cliente);
  std::unique_ptr<ClienteSftp> canal = co_await std::move(abrir);
  if (!canal) co_return nullptr;
  bool valido = false;
  try {
    valido = validar();
  } catch (...) {
    _fechar(std::move(canal));
    throw;
  }
  if (!valido) {
    _fechar(std::move(canal));
    co_return nullptr;
  }
  std::shared_ptr<ClienteSftp> r(std::move(canal));
  entradas_[conversaId] = Entrada{cliente, std::move(dono), r};
  co_return r;
}

base::Tarefa<void> CacheSftpDaConversa::invalidar(std::string conversaId) {
  auto esperar = _naVez(conversaId);
  const auto vez = co_await std::move(esperar);
  _fechar(_tirar(conversaId));
}

} // namespace zerezi
