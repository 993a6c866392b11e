#pragma once
// What the in-app browser may open: every navigation, typed or started by a
// page (links, scripts, redirects, frames, new windows), passes the page
// fence, so nothing on this computer or the local network opens there but
// the preview server's own pages.
#include <string>

#include "base/objeto_g.hpp"
#include "base/tarefa.hpp"
#include "core/ferramentas/navegacao/regra_do_navegador.hpp"

typedef struct _GSocketConnectable GSocketConnectable;

namespace zerezi {

class CercaDoNavegador {
public:
  // `origem` is the page that leads to `destino`, or empty for an address
  // the person typed or the application opened.
  static base::Tarefa<RecusaDoNavegador> avaliar(std::string destino, std::string origem);
  // Where one connection of a page to `host`:`porta` may go: the address the
  // name was resolved to and tested against, never a second answer. An IP
  // address only for a running preview server. Raises RecusaDaCerca.
  static base::Tarefa<base::ObjetoG<GSocketConnectable>> destino(std::string host, int porta);
};

} // namespace zerezi
