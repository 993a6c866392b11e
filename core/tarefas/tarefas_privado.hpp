#pragma once
// The registry's bookkeeping shared by its files: turns, launchers, watch
// timers and measurements per task id.
#include <glib.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "core/oficial/processo/grupo_runtime_posix.hpp"
#include "core/tarefas/tarefas.hpp"
#include "core/terminal/terminal.hpp"
#include "data/banco/espera_compartilhada.hpp"

namespace zerezi {

namespace tarefas {

// The limits the settings give this computer; before the settings are
// loaded, the recommended ones.
LimitesTarefaLonga limitesAtuais();
// The limits the settings give that hardware (an SSH host's).
LimitesTarefaLonga limitesDoHardware(const HardwareTarefaLonga& hardware);
// The exit status run.sh published in that file; none while it is missing
// or does not hold an integer.
std::optional<int> codigoPersistido(const std::string& estadoArquivo);
bool pidVivo(std::optional<long long> pid);
// Now in milliseconds since the epoch, as the task files keep times.
std::int64_t comandoAgoraMs();
// One command on a task's SSH host within `prazo`; past it the session is
// closed and the step fails ("project_command_timeout").
base::Tarefa<SaidaDaExecucao> noHostComPrazo(ClienteSsh* cliente, std::string comando, std::chrono::milliseconds prazo);

} // namespace tarefas

struct Tarefas::Estado {
  // One admission at a time, and one write of the task files at a time, in
  // the order asked for.
  banco::Fila admissoes;
  banco::Fila gravacoes;
  // An unreadable commands.json found at load, not yet copied aside.
  std::optional<std::string> arquivoInvalido;

  std::map<std::string, std::shared_ptr<Lancador>> lancadores;
  std::map<std::string, guint> monitores;
  std::set<std::string> verificando;
  std::map<std::string, int> statusDoLancador;
  // Watching work in flight per task (passes, readings, the launcher's wait).
  std::map<std::string, int> trabalhos;
  std::map<std::string, gint64> ultimaFalhaLog;
  struct Medidas {
    gint64 disco = 0, memoria = 0, cpu = 0, processos = 0;
    int cpuAcima = 0;
  };
  std::map<std::string, Medidas> medidas;
  // The last tree measurements, for the resource samples.
  std::map<std::string, std::optional<long long>> ultimaMemoria;
  std::map<std::string, std::optional<double>> ultimaCpu;
  std::set<std::string> protegidas;
  // The process group of each protected remote task, from its admission to
  // its end.
  std::map<std::string, std::shared_ptr<GrupoRuntimePosix::PorArquivos>> grupos;
  // What the host of each remote task measured at its start.
  std::map<std::string, HardwareTarefaLonga> hardwareRemoto;
  int parandoTudo = 0;
};

} // namespace zerezi
