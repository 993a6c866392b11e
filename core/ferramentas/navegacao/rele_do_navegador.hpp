#pragma once
// The one way out for the in-app browser's pages: a SOCKS5 relay on
// loopback that the web engine sends every connection through. The engine
// hands it the site's name, never an address, so the relay resolves it once,
// tests what it got and connects to that very address: a name that answers
// a public address to one lookup and this computer to the next reaches
// nothing here. TLS runs end to end inside the tunnel, checked against the
// name.
#include <optional>
#include <string>

namespace zerezi {

class ReleDoNavegador {
public:
  // "socks5://127.0.0.1:<port>", listening from the first call for the rest
  // of the process; none when it cannot listen.
  static std::optional<std::string> endereco();
};

} // namespace zerezi
