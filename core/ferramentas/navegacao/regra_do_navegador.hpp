#pragma once
// The in-app browser's rule for one address before anything is resolved.
// The navigation fence, the relay every page connection goes through and
// the web engine's own process (for each resource a page asks for) apply
// this same code, so it needs nothing but GLib.
#include <string>
#include <string_view>

namespace zerezi {

enum class RecusaDoNavegador {
  nenhuma,
  invalido,    // unparsable, or a user name or password before the host
  esquema,     // neither http nor https (file, ftp...), nor what a page makes itself (about, data, blob, javascript)
  ipDireto,    // a bare IP address, even a public one
  redeInterna, // this computer or the local network, by name or by what the name resolves to
  semNome,     // the name does not resolve
};

// What a host is by its text alone; `host` lower-cased, IPv6 without brackets.
enum class TipoDeHost {
  nome,           // a site name, to be resolved and its addresses tested
  local,          // localhost, .local, .internal, .localhost
  ipLiteral,      // four dotted groups of digits, or anything with a ':'
  prefixoPrivado, // a name that starts like a private address (10., 192.168. ...)
};
TipoDeHost tipoDeHost(std::string_view host);

struct JuizoDoEndereco {
  enum class Passo {
    admitir,  // reaches no address of its own (about, data, blob, javascript)
    recusar,  // `recusa` says why
    literal,  // an IP address: only what the caller itself admits
    resolver, // a site name: every address it resolves to must be public
  };
  Passo passo = Passo::recusar;
  RecusaDoNavegador recusa = RecusaDoNavegador::invalido;
  std::string esquema; // lower-cased
  std::string host;    // lower-cased
  int porta = -1;      // the address's, or its scheme's default
};

JuizoDoEndereco julgarEndereco(std::string_view endereco);

} // namespace zerezi
