#pragma once
// The limits a background task's own systemd unit runs under, and whether
// this computer can give it one.
#include <string>
#include <vector>

#include "base/tarefa.hpp"

namespace zerezi::isolamento_tarefa {

enum class PoliticaRedeMissao { conformePermissoes, semRede };
enum class NivelIsolamentoTarefa { forte, monitorado };

// "PoliticaRedeMissao.semRede", as records keep it.
std::string textoDaPolitica(PoliticaRedeMissao rede);
// "forte" or "monitorado".
std::string nomeDoNivel(NivelIsolamentoTarefa nivel);

struct DiagnosticoIsolamentoTarefa {
  NivelIsolamentoTarefa nivel = NivelIsolamentoTarefa::monitorado;
  std::string mecanismo;
  std::string diagnostico;
  bool disponivel = false;
};

// TasksMax of a task's unit: the processes allowed per task, clamped to
// 1…256, sixteen threads each, clamped to 64…4096.
int limiteThreadsSystemd(int processosPorTarefa);
// CPUQuota in percent of one processor; 0 for none (100 % or more).
int cpuQuotaSystemd(int cpuPercentual, int nucleos);

struct PedidoSystemdRun {
  int cpuPercentual = 100;
  std::string script;
  int memoriaMb = 0;
  int nice = 0;
  std::string pastaDeTrabalho;
  int nucleos = 1;
  int processosPorTarefa = 1;
  PoliticaRedeMissao rede = PoliticaRedeMissao::conformePermissoes;
  std::string unidade;
};

// The arguments of `systemd-run`, one per element; no shell reads them.
std::vector<std::string> argumentosSystemdRun(const PedidoSystemdRun& pedido);

// Probes a transient user unit running /bin/true; never throws. Without a
// user manager the answer is `monitorado`, within 6 s.
base::Tarefa<DiagnosticoIsolamentoTarefa> diagnosticarIsolamentoLocal(
    PoliticaRedeMissao rede = PoliticaRedeMissao::conformePermissoes);
// `systemd-run` with the arguments finished with 0 within 6 s.
base::Tarefa<bool> _comandoOk(std::vector<std::string> argumentos);

} // namespace zerezi::isolamento_tarefa
