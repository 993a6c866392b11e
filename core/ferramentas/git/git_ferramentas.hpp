#pragma once
// The ten git tools of the catalogue: git_estado, git_diff, git_branch,
// git_commit, git_push, abrir_pr, git_historico, git_mostrar, git_restaurar
// and git_guardar. Each passes its capability through the permission gate,
// then drives the project folder's FluxoGit (git_fluxo.hpp), locally or
// through the SSH project's terminal.
#include <optional>
#include <string>

#include "base/processo.hpp"
#include "core/git/git_paralelo.hpp"

namespace zerezi {

struct SaidaDoComando;

// Registers the ten bodies in the catalogue.
void registrarFerramentasDeGit();

namespace ferramentas {

// Trimmed and lower-cased: the empty name (a detached checkout), main,
// master, trunk, develop, producao, production and every release/ branch.
bool branchProtegida(const std::string& branch);

// The runner of an SSH project: the command quoted for the shell and run in
// the conversation's terminal, under the same gate as every AI command.
ExecutorGit gitNoServidor(std::string conversaId);
// A terminal run as a process result: none (the terminal did not open) is
// 127 with its text; a run without an exit code counts as 0.
base::ResultadoDeProcesso resultadoDoServidor(const std::optional<SaidaDoComando>& saida);

} // namespace ferramentas
} // namespace zerezi
