#pragma once
// The platform side of notices, faked on an engine messenger pair: the
// local-notification plug-in and, when asked for, the host's notices with a
// picture. Everything asked is recorded; the host's "mostrar" can be held.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "app/desktop/notificacoes.hpp"
#include "motor/canal.hpp"
#include "motor/mensageiro.hpp"
#include "plataforma/plugins.hpp"

namespace teste_avisos {

struct Chamada {
  std::string metodo;
  motor::Valor argumento;
  std::string texto(const char* chave) const {
    const motor::Valor* v = argumento.em(chave);
    return v && v->eTexto() ? v->texto() : std::string();
  }
  std::int64_t inteiro(const char* chave) const {
    const motor::Valor* v = argumento.em(chave);
    return v && v->eInteiro() ? v->inteiro() : -1;
  }
};

class PlataformaFalsa {
public:
  enum class Host { ausente, aceita, recusa };

  explicit PlataformaFalsa(Host host) {
    auto [nativo, app] = motor::Mensageiro::par();
    nativo_ = std::make_unique<motor::Mensageiro>(std::move(nativo));
    app_ = std::make_unique<motor::Mensageiro>(std::move(app));
    plugin_ = std::make_unique<motor::CanalDeMetodo>(*nativo_, plataforma::canalDoPlugin("avisos_locais"));
    plugin_->definirTratador([this](motor::ChamadaDeMetodo c, motor::RespostaPendente r) {
      simples.push_back({c.metodo, c.argumento});
      r.sucesso(std::int64_t{1});
    });
    if (host != Host::ausente) {
      host_ = std::make_unique<motor::CanalDeMetodo>(*nativo_, "zerezi/avisos_com_foto");
      host_->definirTratador([this, host](motor::ChamadaDeMetodo c, motor::RespostaPendente r) {
        comFoto.push_back({c.metodo, c.argumento});
        if (c.metodo == "mostrar" && reter) {
          retidas.push_back(std::move(r));
          return;
        }
        r.sucesso(c.metodo == "mostrar" ? motor::Valor(host == Host::aceita) : motor::Valor());
      });
    }
    zerezi::Notificacoes::instance().usarMensageiro(*app_);
  }

  // Answers every held "mostrar", oldest first.
  void liberar(bool mostrou = true) {
    while (!retidas.empty()) {
      retidas.front().sucesso(mostrou);
      retidas.pop_front();
    }
  }
  // The host reports a click on a notice.
  void clicarComFoto(std::int64_t id, const std::string& marca) {
    host_->invocar("abrir", motor::Mapa{{"id", id}, {"marca", marca}});
  }
  void clicarSimples(std::int64_t id) { plugin_->invocar("tocou", motor::Mapa{{"id", id}, {"acao", "default"}}); }

  std::vector<Chamada> doHost(const std::string& metodo) const {
    std::vector<Chamada> r;
    for (const auto& c : comFoto)
      if (c.metodo == metodo) r.push_back(c);
    return r;
  }
  std::vector<Chamada> simplesDe(const std::string& metodo) const {
    std::vector<Chamada> r;
    for (const auto& c : simples)
      if (c.metodo == metodo) r.push_back(c);
    return r;
  }

  std::vector<Chamada> simples;
  std::vector<Chamada> comFoto;
  bool reter = false;
  std::deque<motor::RespostaPendente> retidas;

private:
  std::unique_ptr<motor::Mensageiro> nativo_;
  std::unique_ptr<motor::Mensageiro> app_;
  std::unique_ptr<motor::CanalDeMetodo> plugin_;
  std::unique_ptr<motor::CanalDeMetodo> host_;
};

} // namespace teste_avisos
