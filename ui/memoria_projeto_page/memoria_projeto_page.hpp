#pragma once
// The page on which a person reads and keeps one project's memory: AGENTS.md,
// the journal, the checkpoints and the continuity summaries. It proposes an
// entry and shows its diff before it is accepted, switches the project's two
// memory preferences, and returns to or joins a checkpoint after asking.
// Every action is a callback of the executor's memory view; the page drops a
// result whose identity or generation is no longer current.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "base/tarefa.hpp"
#include "ui/memoria_projeto_page/dados_painel_memoria_projeto.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

struct EntradasMemoriaProjetoPage {
  DadosPainelMemoriaProjeto dados;
  bool podeEscrever = false;
  IdentidadeMemoriaProjeto identidade;
  std::function<bool(const IdentidadeMemoriaProjeto&)> identidadeValida;
  std::function<base::Tarefa<DadosPainelMemoriaProjeto>()> carregar;
  std::function<base::Tarefa<PropostaPainelMemoriaProjeto>(std::string entrada)> propor;
  std::function<base::Tarefa<void>(PropostaPainelMemoriaProjeto)> aplicar;
  std::function<base::Tarefa<void>()> rejeitar;
  std::function<base::Tarefa<void>(bool)> definirAutomatica;
  std::function<base::Tarefa<void>(bool)> definirCheckpoints;
  // Empty when the view offers no return or no join.
  std::function<base::Tarefa<void>(CheckpointPainelMemoriaProjeto)> voltar;
  std::function<base::Tarefa<void>(CheckpointPainelMemoriaProjeto)> juntar;
};

// Named "memoria-projeto-page". Its section chips are "memoria-aba-0" to
// "memoria-aba-3"; the controls keep the keys "memoria-editar",
// "memoria-editor", "memoria-aceitar" and "memoria-rejeitar".
GtkWidget* MemoriaProjetoPage(EntradasMemoriaProjetoPage entradas);
// New inputs for a page on screen: another identity starts it over (first
// tab, editor closed, running results dropped); a new panel of the same
// identity keeps the tab, the editor and what is running.
void atualizarMemoriaProjetoPage(GtkWidget* pagina, EntradasMemoriaProjetoPage entradas);

// The memory's state as a small label ("memoria-chip-estado"): a pending
// proposal, the last update or none yet. A button only with `aoTocar`.
GtkWidget* ChipEstadoMemoriaProjeto(std::optional<std::int64_t> ultimaAtualizacao, bool pendente,
                                    std::function<void()> aoTocar);

} // namespace zerezi
