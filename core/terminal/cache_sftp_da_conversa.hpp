#pragma once
// One SFTP channel per conversation, opened on the SSH connection of its
// terminal and reused while that connection and the account stay the same.
// Openings and closings of one conversation happen one at a time.
#include <functional>
#include <map>
#include <memory>
#include <set>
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
  // when `validar` says no (before reuse or opening, and after opening). A
  // failed opening closes what was opened and is passed on.
  base::Tarefa<ClienteSftp*> obter(std::string conversaId, ClienteSsh* cliente, std::string dono,
                                   std::function<bool()> validar);
  // Drops the conversation's channel and closes it.
  base::Tarefa<void> invalidar(std::string conversaId);

private:
  struct Entrada {
    ClienteSsh* cliente = nullptr;
    std::string dono;
    std::unique_ptr<ClienteSftp> canal;
  };
  base::Tarefa<void> entrar(const std::string& conversaId);
  void fecharEntrada(const std::string& conversaId);

  std::map<std::string, Entrada> entradas_;
  std::set<std::string> ocupadas_;
};

} // namespace zerezi
