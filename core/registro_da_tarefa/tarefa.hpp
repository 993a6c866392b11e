#pragma once
// One background task: a shell command or a delegated agent worker.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/registro_da_tarefa/perfil_agente_snapshot.hpp"
#include "data/preferencias/tarefa_longa.hpp"

namespace zerezi {

// Stored by name in the task files.
enum class EstadoTarefa { rodando, pausada, terminou, falhou, parada };

// The state's stored name ("rodando", "terminou", ...), also a source text
// for t().
const char* nomeDoEstado(EstadoTarefa estado);
// The state of that stored name; `parada` for any other text.
EstadoTarefa estadoDeNome(const std::string& nome);

// One entry of a task's event trail, oldest first.
struct EventoTarefa {
  std::string tipo;
  std::string rotulo;
  std::string detalhe;
  std::int64_t quando = 0; // ms since the epoch
};

struct Tarefa {
  // Ids: "t" + a UUID for commands, "a" + the microsecond clock for workers,
  // "p" + the parallel area's id for parallel workers.
  std::string id;
  std::string titulo;
  std::string comando;
  // A command task's working folder (empty: this process's own) and whether
  // that folder is on an SSH host.
  std::string pasta;
  bool remoto = false;
  EstadoTarefa estado = EstadoTarefa::rodando;
  std::string saida;
  // The conversation the task works for (a worker's own child conversation
  // lives in `conversaFilhaId`).
  std::string conversaId;
  std::string conversaFilhaId;
  bool agente = false;
  // The owner key of the local owner the task belongs to (Store::chaveDasTarefasDaConta).
  std::string dono;
  // Start and end, ms since the epoch ("inicio" and "fim" in the files).
  std::int64_t criadaEm = 0;
  std::optional<std::int64_t> fim;
  // The model that ran a worker.
  std::string modelo;
  // The wrapper's or unit's process id (here or on the SSH host).
  std::optional<long long> pidOs;
  // A command task's output log and exit-code file.
  std::string saidaArquivo;
  std::string estadoArquivo;
  // The limits admitted at start, and the priority asked at the last resume.
  std::optional<LimitesTarefaLonga> limitesAdmitidos;
  std::optional<int> niceSolicitado;
  // A parallel task's git area, as its compact JSON object (empty: none).
  std::string areaParalela;
  bool aguardandoVaga = false;
  std::string politicaRede = "permissoes";
  std::string nivelIsolamento = "monitorado";
  std::string mecanismoIsolamento = "monitor Zerezi";
  std::string diagnosticoIsolamento;
  std::string alvoIsolamento;
  // A command task's exit status once it ended; none while it runs or when a
  // signal ended it.
  std::optional<int> codigoSaida;
  // Monotonic microseconds: when it started, and its last non-empty output
  // (none until it prints).
  std::int64_t inicio = 0;
  std::optional<std::int64_t> ultimaSaida;

  // A worker's brief: its result to deliver, its agent profile, its token
  // budget (0: none) and the settings of the turn that delegated it, which
  // its own turns never exceed.
  std::string escopo;
  std::string perfil;
  std::int64_t orcamentoTokens = 0;
  std::int64_t tokensUsados = 0;
  std::map<std::string, std::string> permissoesHerdadas;

  // A worker's tools: the list it inherited from the delegating
  // conversation, none for every tool.
  std::optional<std::vector<std::string>> ferramentasPermitidas;
  // The agent profile it was delegated with, frozen when it started.
  std::optional<PerfilAgenteSnapshot> perfilAgente;

  // Which record of the registry this is: a record replaced under the same
  // id gets a new one. Not stored.
  std::uint64_t serie = 0;

  // The trail a worker's tool calls leave, the last 200.
  std::vector<EventoTarefa> eventos;

  // Whether this worker may call the tool.
  bool permiteFerramenta(const std::string& nome) const;

  // Appends to the output buffer: the newest 60,000 characters behind a
  // cut marker; non-empty text stamps `ultimaSaida`.
  void _escrever(std::string_view texto);

  // The task files' form of the record, and back (defaults for what is
  // missing; std::invalid_argument for a value of a type that makes the file
  // unreadable).
  nlohmann::ordered_json toJson() const;
  static Tarefa fromJson(const nlohmann::json& j);

  bool terminouBem() const { return estado == EstadoTarefa::terminou; }
  bool ativa() const { return estado == EstadoTarefa::rodando; }
};

// "<titulo> — " and how it stands: rodando, pausada, concluída, falhou (saída
// N), falhou or parada.
std::string rotuloDaConsultaDeTarefa(const Tarefa& tarefa);

} // namespace zerezi
