#include "app/desktop/notificacoes.hpp"

#include <glib.h>

#include <memory>
#include <stdexcept>

#include "app/estado/nucleo/processo.hpp"
#include "motor/canal.hpp"
#include "motor/entrada.hpp"
#include "plataforma/plugins.hpp"

namespace zerezi {

namespace {

std::unique_ptr<motor::CanalDeMetodo>& canalDosAvisos() {
  static std::unique_ptr<motor::CanalDeMetodo> c;
  return c;
}

motor::CanalDeMetodo& canalLigadoDosAvisos() {
  auto& c = canalDosAvisos();
  if (!c) {
    motor::Aplicativo* app = processo::aplicativo();
    if (!app) throw std::runtime_error("avisos locais indisponíveis");
    Notificacoes::instance().usarMensageiro(app->mensageiro());
  }
  return *c;
}

base::Tarefa<motor::Resposta> chamarOsAvisos(std::string metodo, motor::Valor arg) {
  auto espera = canalLigadoDosAvisos().chamar(std::move(metodo), std::move(arg));
  motor::Resposta r = co_await espera;
  co_return r;
}

} // namespace

Notificacoes& Notificacoes::instance() {
  static Notificacoes n;
  return n;
}

void Notificacoes::usarMensageiro(const motor::Mensageiro& m) {
  auto& c = canalDosAvisos();
  c = std::make_unique<motor::CanalDeMetodo>(m, plataforma::canalDoPlugin("avisos_locais"));
  c->definirTratador([this](motor::ChamadaDeMetodo chamada, motor::RespostaPendente r) {
    r.sucesso();
    if (chamada.metodo != "tocou") return;
    std::int64_t id = 0;
    if (const motor::Valor* v = chamada.argumento.em("id"); v && v->eInteiro()) id = v->inteiro();
    std::string acao;
    if (const motor::Valor* v = chamada.argumento.em("acao"); v && v->eTexto()) acao = v->texto();
    if (!acao.empty() && acao != "default" && aoAgir) {
      aoAgir(id, acao);
      return;
    }
    if (aoTocar) aoTocar(id);
  });
}

base::Tarefa<bool> Notificacoes::iniciar(std::string nomeDoAplicativo) {
  auto t = chamarOsAvisos("iniciar", motor::Mapa{{"nomeDoAplicativo", std::move(nomeDoAplicativo)}});
  motor::Resposta r = co_await std::move(t);
  iniciadas_ = r.ok();
  if (!r.ok()) g_message("[avisos] sem serviço de avisos: %s", r.mensagem.c_str());
  co_return iniciadas_;
}

base::Tarefa<void> Notificacoes::avisar(std::string titulo, std::string corpo, std::int64_t id) {
  auto t = avisar(std::move(titulo), std::move(corpo), id, {});
  co_await std::move(t);
}

base::Tarefa<void> Notificacoes::avisar(std::string titulo, std::string corpo, std::int64_t id,
                                        std::vector<std::pair<std::string, std::string>> acoes) {
  if (!iniciadas_) co_return;
  motor::Mapa arg{{"id", id}, {"titulo", std::move(titulo)}, {"corpo", std::move(corpo)}};
  if (!acoes.empty()) {
    motor::Lista lista;
    for (auto& [chave, rotulo] : acoes) lista.emplace_back(motor::Mapa{{"chave", std::move(chave)}, {"rotulo", std::move(rotulo)}});
    arg.emplace("acoes", std::move(lista));
  }
  auto t = chamarOsAvisos("avisar", std::move(arg));
  motor::Resposta r = co_await std::move(t);
  if (!r.ok()) {
    g_message("[avisos] aviso não mostrado: %s", r.mensagem.c_str());
    co_return;
  }
  abertas_.insert(id);
}

base::Tarefa<void> Notificacoes::fechar(std::int64_t id) {
  if (!iniciadas_) co_return;
  auto t = chamarOsAvisos("fechar", motor::Mapa{{"id", id}});
  co_await std::move(t);
  abertas_.erase(id);
}

base::Tarefa<void> Notificacoes::limparDaConta() {
  auto abertas = std::move(abertas_);
  abertas_.clear();
  if (!iniciadas_) co_return;
  for (std::int64_t id : abertas) {
    try {
      auto t = chamarOsAvisos("fechar", motor::Mapa{{"id", id}});
      co_await std::move(t);
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception& e) {
      g_message("[avisos] aviso %lld não fechou: %s", static_cast<long long>(id), e.what());
    }
  }
}

} // namespace zerezi
