#pragma once
// A recording stand-in for the notification plug-in: the notices the
// application raises land in `avisos`, in order.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/desktop/notificacoes.hpp"
#include "base/tarefa.hpp"
#include "motor/canal.hpp"
#include "plataforma/plugins.hpp"

namespace teste {

class AvisosGravados {
public:
  struct Aviso {
    std::string titulo, corpo;
    std::int64_t id;
  };

  // Points the notification service at this recorder; true when it started.
  bool iniciar() {
    auto [nativo, app] = motor::Mensageiro::par();
    plugin_ = std::make_unique<motor::CanalDeMetodo>(nativo, plataforma::canalDoPlugin("avisos_locais"));
    plugin_->definirTratador([this](motor::ChamadaDeMetodo chamada, motor::RespostaPendente r) {
      if (chamada.metodo == "avisar") {
        auto texto = [&](const char* k) {
          const motor::Valor* v = chamada.argumento.em(k);
          return v ? v->texto() : std::string();
        };
        avisos.push_back({texto("titulo"), texto("corpo"), chamada.argumento.em("id")->inteiro()});
      }
      r.sucesso();
    });
    zerezi::Notificacoes::instance().usarMensageiro(app);
    return base::rodar(zerezi::Notificacoes::instance().iniciar("Zerezi"));
  }
  void parar() { plugin_.reset(); }

  std::vector<Aviso> avisos;

private:
  std::unique_ptr<motor::CanalDeMetodo> plugin_;
};

} // namespace teste
