#pragma once
// The code-review dialog of a turn's edits: the changed files, one file's
// hunks with accept and undo per hunk and per file, accept or refuse all,
// the turn's actions and a short summary. It owns no review logic: every
// load and decision goes through the caller's operations.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "core/checkpoints/revisao_do_checkpoint.hpp"
#include "data/registros/acao_da_ia.hpp"

typedef struct _GtkWindow GtkWindow;
typedef struct _GtkWidget GtkWidget;

namespace zerezi {

// A failure raises with the text to show; absent optional ones hide their button.
struct OperacoesDaRevisaoDeCodigo {
  std::function<base::Tarefa<ArquivoParaRevisao>(std::string caminho)> revisarArquivo;
  std::function<base::Tarefa<void>(std::string caminho)> aceitarArquivo;
  std::function<base::Tarefa<void>(std::string caminho, int hunk)> aceitarHunk;
  std::function<base::Tarefa<void>()> aceitarTudo;
  std::function<base::Tarefa<void>(std::string caminho)> desfazerArquivo;
  std::function<base::Tarefa<void>(std::string caminho, int hunk)> desfazerHunk;
  std::function<base::Tarefa<void>()> desfazerTurno;
  std::function<base::Tarefa<std::optional<std::string>>()> contextoGit;
  std::function<base::Tarefa<std::optional<std::string>>()> pastaGit;
};

struct EntradasDaRevisaoDeCodigo {
  GtkWindow* janela = nullptr; // the dialog is transient for it
  std::vector<ArquivoDoCheckpoint> arquivos; // not empty
  std::vector<AcaoDaIa> acoes;
  std::vector<std::string> criterios, evidencias, pendencias;
  std::string etapa; // the task's effective stage, for the evidence comment
  OperacoesDaRevisaoDeCodigo operacoes;
};

// Opens the dialog (named "revisao-de-codigo"): modal, closed only by its
// close button, never while an action runs. Answers the dialog.
GtkWidget* abrirRevisaoDeCodigo(EntradasDaRevisaoDeCodigo entradas);
// The same, completing when the dialog is gone.
base::Tarefa<void> mostrarRevisaoDeCodigo(EntradasDaRevisaoDeCodigo entradas);

} // namespace zerezi
