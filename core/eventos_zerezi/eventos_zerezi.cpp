#include "core/eventos_zerezi/eventos_zerezi.hpp"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <optional>
#include <cstdio>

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

base::Tarefa<std::vector<ResultadoHookZerezi>> EventosZerezi::emitir(EventoZerezi evento) {
  if (ModoPlano::ativo()) co_return {};
  // A listener may stop listening while it hears.
  const auto ouvintes = ouvintes_;
  for (const auto& [id, ouvinte] : ouvintes) ouvinte(evento);
  co_return {};
}

void EventosZerezi::registrarHook(HookZerezi hook) { hooks_.push_back(std::move(hook)); }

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
  if (it == executores_.end()) {
    r.erro = "sem executor";
    co_return r;
  }
  auto fim = std::make_shared<std::optional<std::string>>();
  base::EscopoDeTarefas escopo;
  escopo.disparar(
      [](Executor executor, HookZerezi h, EventoZerezi e, std::shared_ptr<std::optional<std::string>> fim)
          -> base::Tarefa<void> {
        std::string erro;
        try {
          auto correr = executor(h, e);
          co_await std::move(correr);
        } catch (const std::exception& x) {
          erro = x.what();
          if (erro.empty()) erro = "falhou";
        }
        *fim = erro;
      }(it->second, hook, evento, fim),
      "hook " + hook.id);
  const auto limite = std::chrono::steady_clock::now() + limiteDoHook;
  while (!*fim && std::chrono::steady_clock::now() < limite) co_await base::esperar(std::chrono::milliseconds(20));
  if (!*fim) {
    r.erro = "tempo esgotado";
    co_return r;
  }
  r.erro = **fim;
  r.concluiu = r.erro.empty();
  co_return r;
}

} // namespace zerezi
