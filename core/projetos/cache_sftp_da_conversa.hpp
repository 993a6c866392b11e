#pragma once
// One SFTP channel per conversation, opened on the SSH connection of its
// terminal and reused while that connection and the account stay the same.
// Openings and closings of one conversation happen one at a time, in call
// order; the cache closes its channels, never the terminal's connection.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "base/tarefa.hpp"
#include "core/projetos/cliente_sftp.hpp"

namespace zerezi {

class ClienteSsh;

class CacheSftpDaConversa {
public:
  static CacheSftpDaConversa& instance();

  // Opens an SFTP channel on a connection; installed with the SSH client.
  // Unset, no channel is ever given.
  using AbrirCanal = std::function<base::Tarefa<std::unique_ptr<ClienteSftp>>(ClienteSsh&)>;
  AbrirCanal abrirCanal;

  // The conversation's channel on `cliente` for the account `dono`, or none
  // when `validar` says no (before reuse, after closing a stale channel and
  // after opening). A throw from `validar` and a failed opening reach the
  // caller; a channel opened meanwhile is closed and nothing is kept.
  base::Tarefa<ClienteSftp*> obter(std::string conversaId, ClienteSsh* cliente, std::string dono,
                                   std::function<bool()> validar);
  // The same channel, kept alive for a holder whose work may outlast the
  // entry (a disconnect meanwhile closes it, so its calls fail, not crash).
  base::Tarefa<std::shared_ptr<ClienteSftp>> obterPartilhado(std::string conversaId, ClienteSsh* cliente,
                                                             std::string dono, std::function<bool()> validar);
  // Drops the conversation's channel and closes it.
  base::Tarefa<void> invalidar(std::string conversaId);

private:
  struct Marca;
  struct Vez;
  struct Entrada {
    ClienteSsh* cliente = nullptr;
    std::string dono;
    std::shared_ptr<ClienteSftp> canal;
  };
  // Waits for every earlier operation of the conversation; the returned turn
  // lets the next one go when destroyed, whichever way the work ended.
  base::Tarefa<std::shared_ptr<Vez>> _naVez(const std::string& conversaId);
  base::Tarefa<std::shared_ptr<ClienteSftp>> _obterNaVez(std::string conversaId, ClienteSsh* cliente,
                                                         std::string dono, std::function<bool()> validar);
  std::shared_ptr<ClienteSftp> _tirar(const std::string& conversaId);
  // Closing never fails: a channel that cannot close cleanly is dropped.
  static void _fechar(std::shared_ptr<ClienteSftp> canal);

  std::map<std::string, Entrada> entradas_;
  // The last operation queued per conversation; absent when none is.
  std::map<std::string, std::shared_ptr<Marca>> fila_;
};

} // namespace zerezi
