#pragma once
// One background task: a shell command or a delegated agent worker.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/governanca/perfil_agente_snapshot.hpp"

namespace zerezi {

enum class EstadoTarefa { rodando, terminou, falhou, cancelada, pausada, interrompida };

// The state's Portuguese name ("terminou", "falhou", ...), as a source text
// for t().
const char* nomeDoEstado(EstadoTarefa estado);

// One entry of a task's event trail, oldest first.
struct EventoTarefa {
  std::string tipo;
  std::string rotulo;
  std::string detalhe;
  std::int64_t quando = 0; // ms since the epoch
};

struct Tarefa {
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
  std::int64_t criadaEm = 0;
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

  // The trail a worker's tool calls leave, the last 200.
  std::vector<EventoTarefa> eventos;

  // Whether this worker may call the tool.
  bool permiteFerramenta(const std::string& nome) const;

  bool terminouBem() const { return estado == EstadoTarefa::terminou; }
  bool ativa() const { return estado == EstadoTarefa::rodando; }
};

// "<titulo> — " and how it stands: rodando, pausada, concluída, falhou (saída
// N), falhou or parada.
std::string rotuloDaConsultaDeTarefa(const Tarefa& tarefa);

} // namespace zerezi
