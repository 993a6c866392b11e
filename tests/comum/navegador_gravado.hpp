#pragma once
// The desktop's browser replaced by a recorder: every address the app asks
// to open is kept, and opening succeeds or fails as the test says.
#include <memory>
#include <string>
#include <vector>

#include "app/janela/abertura_de_urls.hpp"
#include "motor/canal.hpp"
#include "motor/mensageiro.hpp"
#include "plataforma/plugins.hpp"

namespace teste {

class NavegadorGravado {
public:
  NavegadorGravado() {
    auto [nativo, app] = motor::Mensageiro::par();
    canal_ = std::make_unique<motor::CanalDeMetodo>(nativo, plataforma::canalDoPlugin("abertura_de_urls"));
    canal_->definirTratador([this](motor::ChamadaDeMetodo chamada, motor::RespostaPendente r) {
      const motor::Valor* url = chamada.argumento.em("url");
      abertas.push_back(url ? url->texto() : "");
      if (abre) r.sucesso();
      else r.erro("falhou", "nenhum navegador");
    });
    zerezi::AberturaDeUrls::instance().usarMensageiro(app);
  }
  NavegadorGravado(const NavegadorGravado&) = delete;
  NavegadorGravado& operator=(const NavegadorGravado&) = delete;

  std::vector<std::string> abertas;
  bool abre = true;

private:
  std::unique_ptr<motor::CanalDeMetodo> canal_;
};

} // namespace teste
