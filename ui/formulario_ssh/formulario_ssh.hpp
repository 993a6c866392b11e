#pragma once
// The SSH destination form: server, port, user, password and key, a test of
// those values, and the connection of one terminal to them. The picker fills
// it from what ~/.ssh already holds on this computer.
#include <optional>

#include "base/tarefa.hpp"
#include "core/terminal/servidor.hpp"
#include "core/terminal/ssh_config.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class Store;
class Terminal;

struct OpcoesDoFormularioSsh {
  bool exigirTeste = false; // "Conectar" waits for a passing test of the current values
  bool lateral = false;     // a side panel instead of a centred one
  std::optional<Servidor> pre;
  Store* store = nullptr; // where the saved password is read; none: the process's
};

// True when the terminal connected with the account unchanged meanwhile.
// The window of the form is "formulario_ssh".
base::Tarefa<bool> conectarSsh(GtkWidget* contexto, Terminal& terminal, OpcoesDoFormularioSsh opcoes = {});

// The host chosen among ~/.ssh/config's and the key files; none when
// dismissed or nothing was found (which a notice says). The panel is
// "escolher_do_ssh".
base::Tarefa<std::optional<HostSsh>> escolherDoSsh(GtkWidget* contexto);

} // namespace zerezi
