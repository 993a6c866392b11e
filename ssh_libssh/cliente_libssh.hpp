#pragma once
// The SSH client on libssh: a connection checked against the trusted host
// keys before it authenticates, shells on a pseudo-terminal, commands with
// their exit status, and SFTP channels. Lives in its own library, opened at
// the first connection (core/terminal/cliente_libssh.hpp).
#include <memory>

#include "base/tarefa.hpp"

namespace zerezi {

class ClienteSsh;
class ClienteSftp;
struct PedidoDeConexaoSsh;

// Connects (15 s for the socket), asks `conferirIdentidade` about the host
// key on the main loop, then tries the key and then the password.
base::Tarefa<std::unique_ptr<ClienteSsh>> conectarComLibssh(PedidoDeConexaoSsh pedido);

// An SFTP channel on a connection made by conectarComLibssh; raises for
// any other client.
base::Tarefa<std::unique_ptr<ClienteSftp>> abrirSftpComLibssh(ClienteSsh& cliente);

} // namespace zerezi
