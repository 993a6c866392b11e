#include "app/janela/canal_do_plugin.hpp"

#include "app/estado/nucleo/processo.hpp"
#include "motor/entrada.hpp"
#include "plataforma/plugins.hpp"

namespace zerezi {

void CanalDoPlugin::usarMensageiro(const motor::Mensageiro& m) {
  canal_ = std::make_unique<motor::CanalDeMetodo>(m, plataforma::canalDoPlugin(plugin_));
}

motor::CanalDeMetodo* CanalDoPlugin::canal() {
  if (!canal_) {
    motor::Aplicativo* app = processo::aplicativo();
    if (!app) return nullptr;
    usarMensageiro(app->mensageiro());
  }
  return canal_.get();
}

} // namespace zerezi
