#pragma once
// The trust of the local AI's HTTPS connections to the outside (model files,
// packages, logos, hub searches): the platform's roots plus a fixed set of
// public roots carried in the program, so a download works on a system whose
// own store lacks one of them. Host names are verified as usual; nothing is
// pinned and no bad certificate is accepted.
#include <memory>
#include <string>
#include <string_view>

typedef struct _GTlsDatabase GTlsDatabase;

namespace zerezi::transporte {
class ClienteHttp;
}

namespace zerezi::ia_local {

// The extra roots, one PEM text (nine public root certificates).
std::string_view raizesExtras();

// The shared trust, made at the first call on the main loop and kept for the
// life of the process (borrowed; never unref it). When the extra roots cannot
// be added it holds the platform's roots alone, logged once.
GTlsDatabase* contextoTlsIaLocal();

// A new client of the transport's client factory that trusts the shared
// context; each caller sets its own limits and user agent. Closed when dropped.
std::unique_ptr<transporte::ClienteHttp> clienteHttpIaLocal();

// For tests: what the next context is made of. `raizesDoSistema` is the
// platform's PEM file (empty: found as the platform keeps it); `adicionais`
// are PEM roots added beside the extra ones through the same path. Drops the
// shared context so that the next call makes it again; clients made before
// stop trusting anything.
void refazerContextoTlsIaLocal(std::string raizesDoSistema, std::string adicionais);

} // namespace zerezi::ia_local
