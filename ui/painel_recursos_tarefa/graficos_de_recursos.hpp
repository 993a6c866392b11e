#pragma once
// The charts the resource panels draw: a task against the computer over
// time, and the small history line of one measure.
#include <optional>
#include <string>
#include <vector>

#include "ui/painel_recursos_tarefa/painel_recursos_tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi::graficos_de_recursos {

// The task's series in blue and the computer's in green, 70 high; repaints
// only when given another sample list.
GtkWidget* grafico(ValorDaAmostra tarefa, ValorDaAmostra computador, std::optional<double> topoFixo);
void darAmostras(GtkWidget* grafico, std::vector<AmostraRecursosTarefa> amostras);

// The CPU, memory and disk lines and charts of one task over its samples,
// oldest first.
GtkWidget* graficosDaTarefa(const std::vector<AmostraRecursosTarefa>& amostras);

// One measure: label and value, then a history line when the history has
// two numbers, else a thin bar filled to `fracao`.
GtkWidget* linhaMedida(const char* nome, const std::string& rotulo, const std::string& valor,
                       std::optional<double> fracao, const std::vector<std::optional<double>>& historia,
                       std::optional<double> topoFixo);

// The samples of the last 30 minutes, oldest first.
std::vector<AmostraRecursosTarefa> recentes(const std::string& tarefaId, std::int64_t agora);

// A muted line of small text.
GtkWidget* rotuloPequeno(const std::string& texto, bool apagado = true);

} // namespace zerezi::graficos_de_recursos
