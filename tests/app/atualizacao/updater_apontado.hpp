#pragma once
// The updater pointed at the fake update host while this lives: the host's
// address, folder and manifest key in the environment, and HTTP clients that
// trust its certificate; all put back at the end.
#include <glib.h>

#include "rede/transporte_http.hpp"
#include "tests/fakes/atualizacoes_no_servico.hpp"

namespace teste {

class UpdaterApontado {
public:
  explicit UpdaterApontado(const fakes::AtualizacoesNoServico& host) : antes_(zerezi::transporte::clienteHttp()) {
    g_setenv("ZEREZI_ATUALIZACOES_URL", host.endereco().c_str(), TRUE);
    g_setenv("ZEREZI_ATUALIZACOES_PASTA", host.pasta().c_str(), TRUE);
    g_setenv("ZEREZI_CHAVE_ATUALIZACOES", host.chavePublica().c_str(), TRUE);
    zerezi::transporte::clienteHttp() = [&host] { return host.sessaoQueConfia(); };
  }
  ~UpdaterApontado() {
    zerezi::transporte::clienteHttp() = antes_;
    g_unsetenv("ZEREZI_ATUALIZACOES_URL");
    g_unsetenv("ZEREZI_ATUALIZACOES_PASTA");
    g_unsetenv("ZEREZI_CHAVE_ATUALIZACOES");
  }
  UpdaterApontado(const UpdaterApontado&) = delete;
  UpdaterApontado& operator=(const UpdaterApontado&) = delete;

private:
  zerezi::transporte::FabricaDeClientes antes_;
};

} // namespace teste
