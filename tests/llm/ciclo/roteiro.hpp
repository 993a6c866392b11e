#pragma once
// A scripted tool transport and executor for driving the tool loop without
// HTTP: each request gets the round the script answers for it, and every
// request and call is recorded.
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/fluxo.hpp"
#include "base/tarefa.hpp"
#include "data/registros/provider_profile.hpp"
#include "llm/ciclo/ciclo_de_ferramentas.hpp"
#include "llm/transportes/llm_transport.hpp"

namespace teste_ciclo {

using namespace zerezi;
using ojson = nlohmann::ordered_json;

struct Rodada {
  std::vector<LlmEvent> eventos;
  std::exception_ptr falha; // thrown after the events
  bool travar = false;      // then waits on the request's token
};

struct PedidoRecebido {
  std::vector<OutMessage> mensagens;
  ChatOptions opcoes;
  PedidoDeChat pedido;
};

struct Registro {
  std::vector<PedidoRecebido> pedidos;
  int travasCanceladas = 0;
};

class TransporteRoteirizado final : public TransporteDeFerramentas {
public:
  // Request number (from 0) and what it carried → the answer.
  using Roteiro = std::function<Rodada(int, const PedidoRecebido&)>;

  explicit TransporteRoteirizado(Roteiro roteiro) : roteiro_(std::move(roteiro)) {}

  bool suporta = true;
  std::shared_ptr<Registro> registro = std::make_shared<Registro>();

  base::Fluxo<LlmEvent> chat(std::string, std::vector<OutMessage> messages, std::string, ChatOptions options,
                             ProviderProfile, PedidoDeChat pedido) override {
    registro->pedidos.push_back({std::move(messages), options, std::move(pedido)});
    const int n = static_cast<int>(registro->pedidos.size()) - 1;
    return tocar(roteiro_(n, registro->pedidos.back()), options.cancelamento, registro);
  }
  base::Tarefa<std::vector<std::string>> models(std::string, ProviderProfile&) override { co_return {}; }
  bool suportaFerramentas(const ProviderProfile&, const std::string&) const override { return suporta; }

private:
  static base::Fluxo<LlmEvent> tocar(Rodada r, std::optional<CancelamentoDaResposta> c,
                                     std::shared_ptr<Registro> registro) {
    for (auto& e : r.eventos) co_yield std::move(e);
    if (r.falha) std::rethrow_exception(r.falha);
    if (r.travar) {
      const base::Cancelamento token = c ? c->token() : base::Cancelamento();
      bool cancelada = false;
      try {
        co_await base::esperar(std::chrono::seconds(20), token);
      } catch (const base::TarefaCancelada&) {
        cancelada = true;
      }
      if (cancelada) {
        registro->travasCanceladas += 1;
        throw base::TarefaCancelada();
      }
    }
  }

  Roteiro roteiro_;
};

inline PedidoFerramenta chamada(std::string id, std::string nome, ojson args = ojson::object()) {
  PedidoFerramenta p;
  p.id = std::move(id);
  p.nome = std::move(nome);
  p.argumentos = ValorJson(std::move(args));
  return p;
}

inline RespostaFerramenta resultado(const PedidoFerramenta& p, bool ok, std::string texto) {
  RespostaFerramenta r;
  r.id = p.id;
  r.nome = p.nome;
  r.ok = ok;
  r.texto = std::move(texto);
  return r;
}

inline Rodada texto(std::string t, ojson usage = ojson::object()) {
  Rodada r;
  if (!t.empty()) r.eventos.push_back(LlmEvent::delta(std::move(t)));
  r.eventos.push_back(LlmEvent::done(ValorJson(std::move(usage))));
  return r;
}

inline Rodada chamadas(std::vector<PedidoFerramenta> ps, std::string t = {}) {
  Rodada r;
  if (!t.empty()) r.eventos.push_back(LlmEvent::delta(std::move(t)));
  r.eventos.push_back(LlmEvent::ferramentas(std::move(ps)));
  r.eventos.push_back(LlmEvent::done(ValorJson(ojson{{"prompt_tokens", 10}})));
  return r;
}

// The executor: answers by a function of the call, records every call.
struct Executor {
  std::function<RespostaFerramenta(const PedidoFerramenta&)> responder;
  std::vector<PedidoFerramenta> chamados;
};

inline base::Tarefa<RespostaFerramenta> executar(std::shared_ptr<Executor> e, PedidoFerramenta p) {
  e->chamados.push_back(p);
  co_return e->responder(p);
}

inline ArgumentosDoCiclo::Executor executor(std::shared_ptr<Executor> e) {
  return [e](PedidoFerramenta p) { return executar(e, std::move(p)); };
}

struct Saida {
  std::vector<LlmEvent> eventos;
  std::exception_ptr falha;

  std::vector<const LlmEvent*> doTipo(const std::string& tipo) const {
    std::vector<const LlmEvent*> r;
    for (const auto& e : eventos) {
      if (e.tipo == tipo) r.push_back(&e);
    }
    return r;
  }
  const LlmEvent* ultimo() const { return eventos.empty() ? nullptr : &eventos.back(); }
  std::vector<std::string> tipos() const {
    std::vector<std::string> r;
    for (const auto& e : eventos) r.push_back(e.tipo);
    return r;
  }
};

inline base::Tarefa<Saida> lerTudo(base::Fluxo<LlmEvent> f) {
  Saida s;
  try {
    while (auto e = co_await f.proximo()) s.eventos.push_back(std::move(*e));
  } catch (...) {
    s.falha = std::current_exception();
  }
  co_return s;
}

inline Saida rodarCiclo(ArgumentosDoCiclo a) { return base::rodar(lerTudo(chatComFerramentas(std::move(a)))); }

inline std::vector<OutMessage> historicoInicial() {
  return {OutMessage("system", "regras"), OutMessage("user", "corrija o bug")};
}

inline FerramentaSpec spec(std::string nome) { return {std::move(nome), "d", ValorJson()}; }

// The usual arguments: the transport and executor given, two tools.
inline ArgumentosDoCiclo argumentos(std::shared_ptr<TransporteRoteirizado> t, std::shared_ptr<Executor> e) {
  ArgumentosDoCiclo a;
  a.apiKey = "k";
  a.transport = std::move(t);
  a.executor = executor(std::move(e));
  a.ferramentas = {spec("ler_arquivo"), spec("rodar_comando")};
  a.maxVoltas = 60;
  a.maxSemProgresso = 6;
  a.mensagens = historicoInicial();
  a.modelo = "m";
  return a;
}

} // namespace teste_ciclo
