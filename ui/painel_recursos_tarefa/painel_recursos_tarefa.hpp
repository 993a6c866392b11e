#pragma once
// Live resources of background work: the tasks running on this computer
// beside the whole computer, this computer as an executor, and the tasks of
// the paired computer that shares the project folder.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/tarefa.hpp"
#include "core/missoes/missoes_longas.hpp"
#include "core/tarefas/recursos_tarefa_longa.hpp"
#include "data/registros/valor_json.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

// This computer's own samples as an executor, in the sampler.
inline constexpr const char* kExecutorLocal = "__executor_local__";

// The tasks running on this computer (of one mission's conversation, or all
// for an empty id), with the heading above them unless told otherwise.
GtkWidget* painelRecursosTarefa(std::string conversaId = {}, bool comTitulo = true);

// One GPU reading; each figure may be missing.
struct LeituraGpu {
  std::optional<double> uso;       // percent
  std::optional<double> memoriaMb; // in use
};
// What the local executor panel measures with; tests give their own.
struct FontesDoExecutorLocal {
  // This computer now; none when it could not be measured.
  std::function<base::Tarefa<std::optional<AmostraRecursosTarefa>>()> coletar;
  // None on a computer without a GPU reader.
  std::function<base::Tarefa<std::optional<LeituraGpu>>()> lerGpu;
  std::chrono::milliseconds periodo{std::chrono::seconds(10)};
};
// This computer measured every period while shown; its samples go to the
// sampler under kExecutorLocal.
GtkWidget* recursosDoExecutorLocal(FontesDoExecutorLocal fontes = {});

// How the page sees the paired computer.
struct EstadoDoPareado {
  bool conectado = true;
  bool suportaMedicoes = true; // it announced resource snapshots
};
// The paired computer's tasks, from the snapshot `buscar` gives (none while
// there is none yet).
using BuscarRecursosPareados = std::function<base::Tarefa<std::optional<nlohmann::ordered_json>>()>;
GtkWidget* painelRecursosPareados(BuscarRecursosPareados buscar, EstadoDoPareado estado = {});

// The mission's executor is this computer (`idAparelho`, the `id_aparelho`
// setting).
bool missaoRodaNesteAparelho(const MissaoLonga& m, std::string_view idAparelho);
// This device's id; empty while the settings are not loaded (a screen may be
// drawn before, or in a window with settings of its own).
std::string idDesteAparelho();
// The visible missions in progress that run on this computer.
std::vector<MissaoLonga> missoesLocaisEmAndamento();
// Runs nvidia-smi; none without one, or when it fails or says too little.
base::Tarefa<std::optional<LeituraGpu>> lerGpuLocal();
// The first line of nvidia-smi's "uso, memória" answer; none when it has
// fewer than two fields or a field is not a number.
std::optional<LeituraGpu> leituraGpuDaSaida(std::string_view saida);
// One decimal and the unit ("12,5 %"); "Sem leitura" (translated) for a
// missing or non-finite value.
std::string medidaDoPainel(std::optional<double> valor, const char* unidade);

namespace graficos_de_recursos {

struct Ponto {
  double x = 0;
  double y = 0;
};
// One unbroken stretch of a chart's series; a single point is a dot alone.
using Traco = std::vector<Ponto>;
using ValorDaAmostra = std::function<std::optional<double>(const AmostraRecursosTarefa&)>;

// The top of the scale: the fixed one, else 1.1 times the largest finite
// value of the series (at least 1.0).
double topo(const std::vector<AmostraRecursosTarefa>& amostras, const std::vector<ValorDaAmostra>& series,
            std::optional<double> fixo);
// The stretches of one series over the chart, samples oldest first: time
// runs to the right edge at the newest sample, a missing value or a gap of
// 35 s or more breaks the line.
std::vector<Traco> tracos(const std::vector<AmostraRecursosTarefa>& amostras, const ValorDaAmostra& valor, double topo,
                          double largura, double altura);

} // namespace graficos_de_recursos

} // namespace zerezi
