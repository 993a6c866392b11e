#pragma once
// The event bus: where the app announces what a turn does (a prompt sent, a
// tool about to run, ran or failed, a checkpoint, a test, a compaction, the
// turn's end) for its listeners and the enabled hooks.
#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"

namespace zerezi {

enum class TipoEventoZerezi {
  promptEnviado,
  antesFerramenta,
  depoisFerramenta,
  falhaFerramenta,
  checkpoint,
  teste,
  compactacao,
  tarefaConcluida,
  tarefaFalhou,
  cancelamento,
};

std::string nomeDoTipo(TipoEventoZerezi tipo);

class EventoZerezi {
public:
  // `dados` is sanitised: keys trimmed and lower-cased, keys naming file
  // contents, paths, output or credentials dropped, long texts cut, and
  // anything but a text, number, boolean or null left out.
  EventoZerezi(TipoEventoZerezi tipo, std::string conversaId, const nlohmann::ordered_json& dados, std::string projetoId,
               std::string tarefaId = {});

  TipoEventoZerezi tipo() const { return tipo_; }
  const std::string& conversaId() const { return conversaId_; }
  const std::string& projetoId() const { return projetoId_; }
  const std::string& tarefaId() const { return tarefaId_; }
  const nlohmann::ordered_json& dados() const { return dados_; }
  std::chrono::system_clock::time_point quando() const { return quando_; }

  // Also the body an HTTP hook posts, so its form is kept as it is.
  nlohmann::ordered_json toJson() const;

private:
  TipoEventoZerezi tipo_;
  std::string conversaId_;
  std::string projetoId_;
  std::string tarefaId_;
  nlohmann::ordered_json dados_ = nlohmann::ordered_json::object();
  std::chrono::system_clock::time_point quando_;
};

enum class TipoAcaoHookZerezi { notificacao, shell, http, mcp, agente };

std::string nomeDaAcao(TipoAcaoHookZerezi acao);

// One hook of the person's hooks file: the events it listens to, what it
// does, and where it is limited to. Immutable: a change makes a new record.
struct HookZerezi {
  std::string id;
  std::vector<TipoEventoZerezi> eventos; // first-seen order, no repeats
  TipoAcaoHookZerezi acao = TipoAcaoHookZerezi::notificacao;
  std::map<std::string, std::string> configuracao;
  std::vector<std::string> permissoes; // kept and written back, read by nobody
  std::string conversaId;              // empty: any conversation
  std::string projetoId;               // empty: any project
  bool habilitado = false;

  // Enabled, listening to the event's kind, and within its limits.
  bool aceita(const EventoZerezi& evento) const;
  bool operator==(const HookZerezi&) const = default;
};

struct ResultadoHookZerezi {
  std::string id;
  bool concluiu = false;
  std::string erro;
};

class EventosZerezi {
public:
  using Ouvinte = std::function<void(const EventoZerezi&)>;

  static EventosZerezi& instance();

  // Listeners hear every later event synchronously, inside the emission.
  std::size_t ouvir(Ouvinte ouvinte);
  void pararDeOuvir(std::size_t id);

  // Adds a hook after those there; raises std::invalid_argument with the
  // person's message for a bad id, a repeated id or no event.
  void registrarHook(HookZerezi hook);
  // 3 to 128 of a-z, 0-9, '.', '_', '-', beginning with a letter or digit.
  static bool idValido(const std::string& id);
  void removerHook(const std::string& id);
  // The registered hooks, in registration order.
  std::vector<HookZerezi> hooks() const;

  // Nothing at all in plan mode; otherwise published to the listeners, then
  // every accepting hook runs at once, each waited for at most 30 s. One
  // result per hook that ran, in the hooks' order; never a failure because
  // of a hook.
  base::Tarefa<std::vector<ResultadoHookZerezi>> emitir(EventoZerezi evento);

  using Executor = std::function<base::Tarefa<void>(const HookZerezi&, const EventoZerezi&)>;
  // One executor per action kind; a later one replaces the earlier.
  void registrarExecutor(TipoAcaoHookZerezi acao, Executor executor);
  void removerExecutores() { executores_.clear(); }
  // Runs the hook through its kind's executor within the limit: a failure, a
  // time-out or a kind with no executor is a failed result with its text.
  base::Tarefa<ResultadoHookZerezi> executar(HookZerezi hook, EventoZerezi evento);

  // The wait for one hook; tests shorten it.
  std::chrono::milliseconds limiteDoHook{30000};

private:
  std::map<std::size_t, Ouvinte> ouvintes_;
  std::map<TipoAcaoHookZerezi, Executor> executores_;
  std::vector<HookZerezi> hooks_;
  std::size_t proximo_ = 0;
  // Actions still running after their wait ended; they end with the bus.
  base::EscopoDeTarefas acoes_;
};

} // namespace zerezi
