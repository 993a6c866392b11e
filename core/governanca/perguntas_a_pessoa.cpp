#include "core/governanca/perguntas_a_pessoa.hpp"
#include "data/log_local.hpp"

#include <glib.h>

#include <algorithm>
#include <coroutine>
#include <memory>
#include <stdexcept>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"

namespace zerezi {
namespace {

struct Corrida {
  std::optional<std::string> resposta;
  bool terminou = false;
  std::coroutine_handle<> aguardando;
  guint relogio = 0;
  guint retomada = 0;
};

// Resumes the waiting question from the main loop, never from inside the
// handler's frame, which the question's scope is about to destroy.
void retomarDepois(const std::shared_ptr<Corrida>& c) {
  if (c->retomada || !c->aguardando) return;
  auto* guardada = new std::shared_ptr<Corrida>(c);
  c->retomada = g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer d) -> gboolean {
        auto c = *static_cast<std::shared_ptr<Corrida>*>(d);
        c->retomada = 0;
        if (auto h = std::exchange(c->aguardando, {})) h.resume();
        return G_SOURCE_REMOVE;
      },
      guardada, [](gpointer d) { delete static_cast<std::shared_ptr<Corrida>*>(d); });
}

base::Tarefa<void> responder(std::shared_ptr<Corrida> c, PerguntasAPessoa::Tratador tratador,
                             PerguntaParaPessoa pergunta) {
  std::optional<std::string> r;
  try {
    r = co_await tratador(std::move(pergunta));
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    // Unanswered reads as "no".
    LogLocal::instance().registrarFalha("pergunta_a_pessoa_falhou");
    r.reset();
  }
  if (c->terminou) co_return;
  c->terminou = true;
  c->resposta = std::move(r);
  retomarDepois(c);
}

struct AguardaCorrida {
  std::shared_ptr<Corrida> c;
  std::chrono::milliseconds prazo;

  bool await_ready() const noexcept { return c->terminou; }
  void await_suspend(std::coroutine_handle<> h) {
    c->aguardando = h;
    auto* guardada = new std::shared_ptr<Corrida>(c);
    c->relogio = g_timeout_add_full(
        G_PRIORITY_DEFAULT, static_cast<guint>(prazo.count()),
        [](gpointer d) -> gboolean {
          auto c = *static_cast<std::shared_ptr<Corrida>*>(d);
          c->relogio = 0;
          if (!c->terminou) {
            c->terminou = true;
            retomarDepois(c);
          }
          return G_SOURCE_REMOVE;
        },
        guardada, [](gpointer d) { delete static_cast<std::shared_ptr<Corrida>*>(d); });
  }
  void await_resume() const noexcept {}
  ~AguardaCorrida() {
    // A destroyed question never resumes.
    c->aguardando = {};
    if (c->relogio) g_source_remove(std::exchange(c->relogio, 0));
    if (c->retomada) g_source_remove(std::exchange(c->retomada, 0));
  }
};

} // namespace

PerguntasAPessoa& PerguntasAPessoa::instance() {
  static PerguntasAPessoa p;
  return p;
}

std::vector<std::string> PerguntasAPessoa::opcoesValidas(const nlohmann::ordered_json& valor) {
  if (!valor.is_array() || valor.size() < 2 || valor.size() > 6)
    throw std::invalid_argument("Informe de 2 a 6 opções.");
  std::vector<std::string> r;
  for (const auto& v : valor) {
    const std::string opcao = base::aparar(v.is_string() ? v.get<std::string>() : v.is_null() ? "" : v.dump());
    if (opcao.empty()) throw std::invalid_argument("Nenhuma opção pode ficar vazia.");
    if (base::comprimentoUtf16(opcao) > 200) throw std::invalid_argument("Cada opção pode ter até 200 caracteres.");
    if (std::find(r.begin(), r.end(), opcao) != r.end()) throw std::invalid_argument("As opções não podem se repetir.");
    r.push_back(opcao);
  }
  return r;
}

base::Tarefa<std::optional<std::string>> PerguntasAPessoa::perguntar(PerguntaParaPessoa pergunta) {
  if (!tratador) co_return std::nullopt;
  auto c = std::make_shared<Corrida>();
  // Destroyed on return, which drops a handler still waiting after the time-out.
  base::EscopoDeTarefas escopo;
  escopo.disparar(responder(c, tratador, std::move(pergunta)), "pergunta à pessoa");
  {
    AguardaCorrida espera{c, prazo};
    co_await espera;
  }
  co_return std::move(c->resposta);
}

} // namespace zerezi
