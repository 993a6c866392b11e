#include "core/eventos_zerezi/eventos_zerezi.hpp"
#include "core/eventos_zerezi/historico_dos_hooks.hpp"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <optional>
#include <cstdio>
#include <stdexcept>

#include <glib.h>

#include "base/sinal.hpp"
#include "base/texto.hpp"
#include "core/permissoes/modo_plano.hpp"

namespace zerezi {

namespace {

bool chaveSensivel(const std::string& chave) {
  static const char* const palavras[] = {"prompt", "conteudo", "content", "codigo",        "code",
                                         "arquivo", "path",    "saida",   "output",        "token",
                                         "secret",  "senha",   "password", "authorization", "email"};
  for (const std::string w : palavras) {
    if (chave == w) return true;
    if (chave.size() > w.size() && chave.compare(0, w.size() + 1, w + "_") == 0) return true;
    if (chave.size() > w.size() && chave.compare(chave.size() - w.size() - 1, w.size() + 1, "_" + w) == 0) return true;
  }
  return false;
}

// The first 160 characters (code points, not bytes), then an ellipsis.
std::string cortado(const std::string& texto) {
  std::size_t pontos = 0;
  for (std::size_t i = 0; i < texto.size(); ++i) {
    if ((static_cast<unsigned char>(texto[i]) & 0xC0) == 0x80) continue;
    if (pontos == 160) return texto.substr(0, i) + "…";
    ++pontos;
  }
  return texto;
}

std::string isoUtc(std::chrono::system_clock::time_point t) {
  using namespace std::chrono;
  const auto us = duration_cast<microseconds>(t.time_since_epoch()).count();
  std::time_t s = static_cast<std::time_t>(us / 1000000);
  long resto = static_cast<long>(us % 1000000);
  if (resto < 0) {
    resto += 1000000;
    --s;
  }
  std::tm tm{};
  gmtime_r(&s, &tm);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03ld", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec, resto / 1000);
  std::string r = buf;
  if (resto % 1000 != 0) {
    std::snprintf(buf, sizeof buf, "%03ld", resto % 1000);
    r += buf;
  }
  return r + "Z";
}

} // namespace

std::string nomeDoTipo(TipoEventoZerezi tipo) {
  switch (tipo) {
  case TipoEventoZerezi::promptEnviado: return "promptEnviado";
  case TipoEventoZerezi::antesFerramenta: return "antesFerramenta";
  case TipoEventoZerezi::depoisFerramenta: return "depoisFerramenta";
  case TipoEventoZerezi::falhaFerramenta: return "falhaFerramenta";
  case TipoEventoZerezi::checkpoint: return "checkpoint";
  case TipoEventoZerezi::teste: return "teste";
  case TipoEventoZerezi::compactacao: return "compactacao";
  case TipoEventoZerezi::tarefaConcluida: return "tarefaConcluida";
  case TipoEventoZerezi::tarefaFalhou: return "tarefaFalhou";
  case TipoEventoZerezi::cancelamento: return "cancelamento";
  }
  return {};
}

std::string nomeDaAcao(TipoAcaoHookZerezi acao) {
  switch (acao) {
  case TipoAcaoHookZerezi::notificacao: return "notificacao";
  case TipoAcaoHookZerezi::shell: return "shell";
  case TipoAcaoHookZerezi::http: return "http";
  case TipoAcaoHookZerezi::mcp: return "mcp";
  case TipoAcaoHookZerezi::agente: return "agente";
  }
  return {};
}

bool HookZerezi::aceita(const EventoZerezi& evento) const {
  if (!habilitado) return false;
  if (std::find(eventos.begin(), eventos.end(), evento.tipo()) == eventos.end()) return false;
  if (!conversaId.empty() && conversaId != evento.conversaId()) return false;
  return projetoId.empty() || projetoId == evento.projetoId();
}

EventoZerezi::EventoZerezi(TipoEventoZerezi tipo, std::string conversaId, const nlohmann::ordered_json& dados,
                           std::string projetoId, std::string tarefaId)
    : tipo_(tipo), conversaId_(std::move(conversaId)), projetoId_(std::move(projetoId)),
      tarefaId_(std::move(tarefaId)), quando_(std::chrono::system_clock::now()) {
  if (!dados.is_object()) return;
  for (const auto& [k, v] : dados.items()) {
    const std::string chave = base::minusculas(base::aparar(k));
    if (chave.empty() || chaveSensivel(chave)) continue;
    if (v.is_string()) {
      dados_[chave] = cortado(v.get<std::string>());
    } else if (v.is_number() || v.is_boolean() || v.is_null()) {
      dados_[chave] = v;
    }
  }
}

nlohmann::ordered_json EventoZerezi::toJson() const {
  nlohmann::ordered_json j;
  j["tipo"] = nomeDoTipo(tipo_);
  j["conversa_id"] = conversaId_;
  if (!tarefaId_.empty()) j["tarefa_id"] = tarefaId_;
  if (!projetoId_.empty()) j["projeto_id"] = projetoId_;
  j["quando"] = isoUtc(quando_);
  if (!dados_.empty()) j["dados"] = dados_;
  return j;
}

EventosZerezi& EventosZerezi::instance() {
  static EventosZerezi e;
  return e;
}

std::size_t EventosZerezi::ouvir(Ouvinte ouvinte) {
  const std::size_t id = ++proximo_;
  ouvintes_.emplace(id, std::move(ouvinte));
  return id;
}

void EventosZerezi::pararDeOuvir(std::size_t id) { ouvintes_.erase(id); }

namespace {

// What one action left behind: its error text once it ended (empty for a
// success), and the token that wakes the wait for it.
struct DesfechoDaAcao {
  std::optional<std::string> erro;
  base::Cancelamento fim;
};

// Owned by the bus, not by the emission: the limit ends the wait, not the
// action, and whatever it does later lands here, read by nobody.
base::Tarefa<void> correrAcao(EventosZerezi::Executor executor, HookZerezi hook, EventoZerezi evento,
                              std::shared_ptr<DesfechoDaAcao> desfecho) {
  std::string erro;
  try {
    auto correr = executor(hook, evento);
    co_await std::move(correr);
  } catch (const std::exception& e) {
    erro = e.what();
    if (erro.empty()) erro = "O hook " + hook.id + " falhou.";
  } catch (...) {
    erro = "O hook " + hook.id + " falhou.";
  }
  desfecho->erro = std::move(erro);
  desfecho->fim.cancelar();
}

// One hook of an emission; the last to end wakes the emission.
base::Tarefa<void> correrNaEmissao(EventosZerezi* bus, HookZerezi hook, EventoZerezi evento,
                                   ResultadoHookZerezi* saida, std::size_t* restantes, base::Sinal* todos) {
  const std::string id = hook.id;
  try {
    auto executar = bus->executar(std::move(hook), std::move(evento));
    *saida = co_await std::move(executar);
  } catch (const std::exception& e) {
    *saida = ResultadoHookZerezi{.id = id, .concluiu = false, .erro = e.what()};
  }
  if (--*restantes == 0) todos->disparar();
}

bool idDeHookValido(const std::string& id) {
  if (id.size() < 3 || id.size() > 128) return false;
  for (std::size_t i = 0; i < id.size(); ++i) {
    const char c = id[i];
    const bool base = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!base && (i == 0 || (c != '.' && c != '_' && c != '-'))) return false;
  }
  return true;
}

} // namespace

bool EventosZerezi::idValido(const std::string& id) { return idDeHookValido(id); }

base::Tarefa<std::vector<ResultadoHookZerezi>> EventosZerezi::emitir(EventoZerezi evento) {
  if (ModoPlano::ativo()) co_return {};
  // A listener may stop listening while it hears.
  const auto ouvintes = ouvintes_;
  for (const auto& [id, ouvinte] : ouvintes) {
    try {
      ouvinte(evento);
    } catch (const std::exception& e) {
      g_warning("[eventos] um ouvinte falhou com %s: %s", nomeDoTipo(evento.tipo()).c_str(), e.what());
    }
  }
  // The selection is fixed now; later changes of the table do not touch it.
  std::vector<HookZerezi> escolhidos;
  for (const auto& h : hooks_) {
    if (h.aceita(evento)) escolhidos.push_back(h);
  }
  if (escolhidos.empty()) co_return {};
  std::vector<ResultadoHookZerezi> resultados(escolhidos.size());
  std::size_t restantes = escolhidos.size();
  base::Sinal todos;
  // Declared last: an emission dropped midway ends its waits before the
  // results they write into go away.
  base::EscopoDeTarefas corridas;
  for (std::size_t i = 0; i < escolhidos.size(); ++i) {
    corridas.disparar(correrNaEmissao(this, std::move(escolhidos[i]), evento, &resultados[i], &restantes, &todos),
                      "hook na emissão");
  }
  if (restantes > 0) co_await todos.esperar();
  co_return resultados;
}

void EventosZerezi::registrarHook(HookZerezi hook) {
  if (!idDeHookValido(hook.id)) throw std::invalid_argument("ID de hook inválido.");
  if (std::any_of(hooks_.begin(), hooks_.end(), [&](const HookZerezi& h) { return h.id == hook.id; }))
    throw std::invalid_argument("Hook já registrado: " + hook.id + ".");
  if (hook.eventos.empty()) throw std::invalid_argument("Hook sem evento não pode ser registrado.");
  hooks_.push_back(std::move(hook));
}

void EventosZerezi::removerHook(const std::string& id) {
  std::erase_if(hooks_, [&](const HookZerezi& h) { return h.id == id; });
}

std::vector<HookZerezi> EventosZerezi::hooks() const { return hooks_; }

void EventosZerezi::registrarExecutor(TipoAcaoHookZerezi acao, Executor executor) {
  executores_[acao] = std::move(executor);
}

base::Tarefa<ResultadoHookZerezi> EventosZerezi::executar(HookZerezi hook, EventoZerezi evento) {
  ResultadoHookZerezi r{.id = hook.id};
  auto it = executores_.find(hook.acao);
  if (it == executores_.end() || !it->second) {
    r.erro = "Executor não disponível para " + nomeDaAcao(hook.acao) + ".";
    HistoricoDosHooks::instance().registrar(
        hook.id,
        ExecucaoDeHook{.quandoMs = g_get_real_time() / 1000, .evento = nomeDoTipo(evento.tipo()), .erro = r.erro});
    co_return r;
  }
  const auto limite = limiteDoHook;
  auto desfecho = std::make_shared<DesfechoDaAcao>();
  acoes_.disparar(correrAcao(it->second, hook, std::move(evento), desfecho), "hook " + hook.id);
  // One timer raced against the action's end; nothing here touches the bus
  // after the wait.
  if (!desfecho->erro) {
    try {
      co_await base::esperar(limite, desfecho->fim);
    } catch (const base::TarefaCancelada&) {
    }
  }
  if (!desfecho->erro) {
    r.erro = "O hook " + hook.id + " não terminou em " + std::to_string(limite.count()) + " ms.";
    co_return r;
  }
  r.erro = *desfecho->erro;
  r.concluiu = r.erro.empty();
  co_return r;
}

} // namespace zerezi
