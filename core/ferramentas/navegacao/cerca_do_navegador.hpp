#pragma once
// What the in-app browser may open: every navigation, typed or started by a
// page (links, scripts, redirects, frames, new windows), passes the page
// fence, so nothing on this computer or the local network opens there but
// the preview server's own pages.
#include <string>

#include "base/tarefa.hpp"

namespace zerezi {

enum class RecusaDoNavegador {
  nenhuma,
  invalido,    // unparsable, or a user name or password before the host
  esquema,     // neither http nor https (file, ftp...), nor what a page makes itself (about, data, blob, javascript)
  ipDireto,    // a bare IP address, even a public one
  redeInterna, // this computer or the local network, by name or by what the name resolves to
  semNome,     // the name does not resolve
};

class CercaDoNavegador {
public:
  // `origem` is the page that leads to `destino`, or empty for an address
  // the person typed or the application opened.
  static base::Tarefa<RecusaDoNavegador> avaliar(std::string destino, std::string origem);
};

} // namespace zerezi
