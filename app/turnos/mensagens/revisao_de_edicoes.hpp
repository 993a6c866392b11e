#pragma once
// Undoing an AI turn's file edits from its answer, and the review around it:
// which answers of a conversation still hold a checkpoint, the git folder
// and state the review screen shows. Every operation stays bound to the
// account and conversation it started with, and the changing ones refuse to
// overlap a running turn. A file the person changed after the turn is never
// overwritten unless the person says so per file.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "core/checkpoints/checkpoints.hpp"
#include "core/checkpoints/revisao_do_checkpoint.hpp"

namespace zerezi {

class AppState;
class Message;

struct OpcoesDaRevisao {
  // The person's answers to an earlier undo's conflicts, by the path the
  // checkpoint names; a conflict without an answer is left alone.
  std::map<std::string, EscolhaNoConflito> escolhas;
  Checkpoints* cofre = nullptr; // the process's vault when none
};

// Puts back every file of the answer's turn checkpoint and records the
// outcome in its task run. Conflicts come back in the result (the run is then
// "bloqueada"); refusals raise ErroDeEstado, an account change ErroDeFormato
// ("account_changed").
base::Tarefa<ResultadoDeRestauracao> desfazerTurno(AppState& estado, std::string conversaId, std::string mensagemId,
                                                   OpcoesDaRevisao opcoes = {});
// The same for one file of the checkpoint.
base::Tarefa<ResultadoDeRestauracao> desfazerArquivo(AppState& estado, std::string conversaId, std::string mensagemId,
                                                     std::string caminho, OpcoesDaRevisao opcoes = {});
// The review of one file of the answer's checkpoint; works during a turn.
base::Tarefa<ArquivoParaRevisao> revisarArquivo(AppState& estado, std::string conversaId, std::string mensagemId,
                                                std::string caminho, OpcoesDaRevisao opcoes = {});
// The person keeps one hunk, one file or every file of the turn; a file
// changed after the turn is refused and nothing is written.
base::Tarefa<void> aceitarHunk(AppState& estado, std::string conversaId, std::string mensagemId, std::string caminho,
                               int hunkId, OpcoesDaRevisao opcoes = {});
base::Tarefa<void> aceitarArquivo(AppState& estado, std::string conversaId, std::string mensagemId,
                                  std::string caminho, OpcoesDaRevisao opcoes = {});
base::Tarefa<void> aceitarTodasAsAlteracoes(AppState& estado, std::string conversaId, std::string mensagemId,
                                            OpcoesDaRevisao opcoes = {});
// Puts one hunk's old lines back; a file changed after the turn comes back
// as a conflict, untouched.
base::Tarefa<ResultadoDeRestauracao> desfazerHunk(AppState& estado, std::string conversaId, std::string mensagemId,
                                                  std::string caminho, int hunkId, OpcoesDaRevisao opcoes = {});
// Answers whose checkpoint recorded a change, newest first; works during a turn.
base::Tarefa<std::vector<Message>> checkpointsDaConversa(AppState& estado, std::string conversaId);

// The project's folder when it lives on this computer.
base::Tarefa<std::optional<std::string>> pastaGitDaRevisao(AppState& estado, std::string conversaId);
// `git status --short --branch` of that folder; none when git fails, says
// nothing or takes more than 3 seconds.
base::Tarefa<std::optional<std::string>> contextoGitDaRevisao(AppState& estado, std::string conversaId);

} // namespace zerezi
