#pragma once
// The updater pointed at the fake update host while this lives: the host's
// address, folder and manifest key as the updater's anchors, and HTTP clients
// that trust its certificate; all put back at the end.
#include "app/desktop/updater.hpp"
#include "rede/transporte_http.hpp"
#include "tests/fakes/atualizacoes_no_servico.hpp"

namespace teste {

class UpdaterApontado {
public:
  explicit UpdaterApontado(const fakes::AtualizacoesNoServico& host)
      : antes_(zerezi::transporte::clienteHttp()), ancorasAntes_(zerezi::Updater::instance().ancoras) {
    zerezi::Updater::instance().ancoras = {
        .host = host.endereco(), .pasta = host.pasta(), .chave = host.chavePublica(), .autoridade = {}};
    zerezi::transporte::clienteHttp() = [&host] { return host.sessaoQueConfia(); };
  }
  ~UpdaterApontado() {
    zerezi::transporte::clienteHttp() = antes_;
    zerezi::Updater::instance().ancoras = ancorasAntes_;
  }
  UpdaterApontado(const UpdaterApontado&) = delete;
  UpdaterApontado& operator=(const UpdaterApontado&) = delete;

private:
  zerezi::transporte::FabricaDeClientes antes_;
  zerezi::AncorasDaAtualizacao ancorasAntes_;
};

} // namespace teste
