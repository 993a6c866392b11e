#include "core/permissoes/perguntas_a_pessoa.hpp"
#include "data/log_local.hpp"

#include <glib.h>

#include <algorithm>
#include <coroutine>
#include <exception>
#include <memory>
#include <set>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "data/preferencias/store.hpp"

namespace zerezi {
namespace {

// Every run of white space (Unicode's too) as one blank.
std::string perguntasEspacosUnidos(const std::string& bruto) {
  const std::string texto = base::utf8Leniente(bruto);
  const char* fim = texto.data() + texto.size();
  std::string r;
  bool espaco = false;
  for (const char* c = texto.data(); c < fim; c = g_utf8_next_char(c)) {
    if (g_unichar_isspace(g_utf8_get_char(c)) || g_utf8_get_char(c) == 0xFEFF) {
      espaco = true;
      continue;
    }
    if (espaco && !r.empty()) r += ' ';
    espaco = false;
    r.append(c, static_cast<std::size_t>(g_utf8_next_char(c) - c));
  }
  return r;
}

struct Corrida {
  std::optional<std::string> resposta;
  std::exception_ptr falha;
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
    LogLocal::instance().registrarFalha("pergunta_a_pessoa_falhou");
    if (c->terminou) co_return;
    c->terminou = true;
    c->falha = std::current_exception();
    retomarDepois(c);
    co_return;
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
  if (!valor.is_array()) throw ErroDeFormato("opcoes precisa ser uma lista de 2 a 6 textos curtos.");
  std::vector<std::string> r;
  std::set<std::string> vistas;
  for (const auto& v : valor) {
    const std::string opcao =
        perguntasEspacosUnidos(base::aparar(v.is_string() ? v.get<std::string>() : v.is_null() ? "" : v.dump()));
    if (opcao.empty()) continue;
    if (base::comprimentoUtf16(opcao) > 200)
      throw ErroDeFormato("Cada opção deve ser curta (até 200 caracteres). Explique o contexto na pergunta, não no botão.");
    if (vistas.insert(base::minusculas(opcao)).second) r.push_back(opcao);
  }
  if (r.size() < 2 || r.size() > 6)
    throw ErroDeFormato("opcoes precisa ter de 2 a 6 textos distintos (chegaram " + std::to_string(r.size()) + ").");
  return r;
}

base::Tarefa<std::optional<std::string>> PerguntasAPessoa::perguntar(PerguntaParaPessoa pergunta) {
  if (!mostrarPergunta) co_return std::nullopt;
  auto c = std::make_shared<Corrida>();
  const auto limite = pergunta.tempoLimite + pergunta.tempoLimite / 100;
  // Destroyed on return, which drops a handler still waiting after the time-out.
  base::EscopoDeTarefas escopo;
  escopo.disparar(responder(c, mostrarPergunta, std::move(pergunta)), "pergunta à pessoa");
  {
    AguardaCorrida espera{c, std::min(prazo, limite)};
    co_await espera;
  }
  if (c->falha) std::rethrow_exception(c->falha);
  if (c->resposta) {
    std::string r = base::aparar(*c->resposta);
    if (!r.empty()) co_return r;
  }
  co_return std::nullopt;
}

} // namespace zerezi
