#pragma once
// Points the report clients at the fake report service for as long as it
// lives: ZEREZI_RELATOS_URL names `servico` and HTTP goes through a session
// that trusts its certificate. After, the earlier HTTP client is back and the
// variable unset.
#include <glib.h>

#include "rede/transporte_http.hpp"
#include "tests/fakes/servico_de_conta.hpp"

namespace fakes {

class RelatosApontadosPara {
public:
  explicit RelatosApontadosPara(ServicoDeConta& servico) : antes_(zerezi::transporte::clienteHttp()) {
    g_setenv("ZEREZI_RELATOS_URL", servico.endereco().c_str(), TRUE);
    zerezi::transporte::clienteHttp() = [&servico] { return servico.sessaoQueConfia(); };
  }
  ~RelatosApontadosPara() {
    zerezi::transporte::clienteHttp() = antes_;
    g_unsetenv("ZEREZI_RELATOS_URL");
  }
  RelatosApontadosPara(const RelatosApontadosPara&) = delete;
  RelatosApontadosPara& operator=(const RelatosApontadosPara&) = delete;

private:
  zerezi::transporte::FabricaDeClientes antes_;
};

} // namespace fakes
