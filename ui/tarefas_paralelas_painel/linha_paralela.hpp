#pragma once
// One row of the parallel-tasks panel: the task's title, state, run time,
// branch and forecast wait, and its menu.
#include <gtk/gtk.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace zerezi {

struct Tarefa;

namespace tarefas_paralelas {

// "2min" from one minute on, else "59s".
std::string duracaoCurtaParalela(std::chrono::milliseconds duracao);

struct LinhaParalela {
  // What makes the row current: the owner key it was built under and the
  // registry's record it shows.
  std::string dono;
  std::string id;
  std::uint64_t serie = 0;
  GtkWidget* linha = nullptr; // a GtkListBoxRow; nullptr once destroyed
  GtkWidget* titulo = nullptr;
  GtkWidget* estado = nullptr;
  GtkWidget* branch = nullptr;
  GtkWidget* espera = nullptr;
  GtkWidget* menu = nullptr;
};

// The row of `tarefa`, built under the owner key `dono`.
std::shared_ptr<LinhaParalela> criarLinhaParalela(const Tarefa& tarefa, std::string dono);
// Brings the row's texts up to the task and its forecast.
void atualizarLinhaParalela(LinhaParalela& linha, const Tarefa& tarefa,
                            std::optional<std::chrono::milliseconds> espera);
// The row's menu (at the pointer when given, else under its button).
void abrirMenuDaLinhaParalela(const std::shared_ptr<LinhaParalela>& linha, const GdkEvent* clique);
// The git page of the row's task, as the row's tap does.
void abrirGitDaLinhaParalela(LinhaParalela& linha);

} // namespace tarefas_paralelas
} // namespace zerezi
