#pragma once
// The entry of the SSH plug-in, looked up with dlsym by the terminals the
// first time one connects.
#include <memory>

#include "base/tarefa.hpp"

namespace zerezi {
class ClienteSsh;
class ClienteSftp;
struct PedidoDeConexaoSsh;
} // namespace zerezi

#define ZEREZI_SSH_VERSAO 1

struct ZereziSsh {
  base::Tarefa<std::unique_ptr<zerezi::ClienteSsh>> (*conectar)(zerezi::PedidoDeConexaoSsh);
  base::Tarefa<std::unique_ptr<zerezi::ClienteSftp>> (*abrirSftp)(zerezi::ClienteSsh&);
};

using ZereziSshEntrada = const ZereziSsh* (*)(int versao);

// The table for `versao`, null when this plug-in has another.
extern "C" const ZereziSsh* zerezi_ssh_entrada(int versao);
