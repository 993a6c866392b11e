#pragma once
// Joining a task branch's latest checkpoint into the person's branch, and
// finishing or cancelling a join that was interrupted, as rows of the
// conversation's checkpoints list; each asks before it changes anything.
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class Store;
struct Projeto;
struct PontoGitProjeto;
struct OutroCheckpointDaConversa;
struct ResultadoDeRestauracao;

// Shared by the rows of the git and command checkpoints.
base::Tarefa<bool> perguntarSobreOCheckpoint(GtkWidget* origem, std::string titulo, std::string corpo,
                                             std::string botao);
void avisarFalhaDoCheckpoint(GtkWidget* origem, const std::string& texto);
std::string falhaDoCheckpointEmPalavras(std::exception_ptr erro);
// What a restore that did not finish tells the person, with the paths it left.
std::string restauracaoEmPalavras(const ResultadoDeRestauracao& r);
std::function<void()> validadorDaConta(Store& store);

// One "join" row per task branch, for its newest listed checkpoint, and one
// row per interrupted join of the project (finish or cancel, as its state
// allows), those first. `pontos` newest first, as listed; an SSH project's
// git runs over the connection of conversation `conversaId`.
base::Tarefa<std::vector<OutroCheckpointDaConversa>> linhasDeJuncao(Store* store, Projeto projeto,
                                                                    std::vector<PontoGitProjeto> pontos,
                                                                    std::string conversaId = {});

} // namespace zerezi
