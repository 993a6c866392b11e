#pragma once
// Inside the git checkpoint store on an SSH host: the quoting of script
// words and the context each step's script runs in, shared by its
// operations.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "core/checkpoints/git_checkpoint_privado.hpp"
#include "core/projetos/cliente_ssh.hpp"

namespace zerezi::git_ck {

std::string remotoAspas(const std::string& texto);

// The project root on the host: absolute, normalised, no control characters.
std::string remotoRaiz(const Projeto& p);

// git with the store's hardened options, its words quoted.
std::string remotoGit(const std::vector<std::string>& args);

// Tests, before anything else, that no folder on the way to `rel` (nor the
// file itself) is a link: exit 5.
std::string remotoSemLink(const std::string& rel);

// The failure a script's own exit status stands for.
[[noreturn]] void remotoFalhaDoStatus(int status);

// A work-tree file on the host as a script saw it.
struct RemotoArquivo {
  std::optional<BytesGk> bytes;
  std::string blob = "-"; // git's id of those bytes, "-" when missing
  int modo = 0644;
};

struct RemotoCtx {
  CheckpointsGitProjeto& s;
  const Projeto& p;
  std::string raiz;
  std::function<void()> v;

  ClienteSsh& cliente() const;

  // `script` in the project root on the host, under the git limit, with no
  // GIT_* variable of the login but literal paths.
  base::Tarefa<SaidaDaExecucao> rodar(std::string script) const;
  // Exit 0 or the failure its status stands for.
  base::Tarefa<std::string> exigir(std::string script) const;

  // Root, git folders, HEAD and the person's branch, checked like the local root.
  base::Tarefa<RepositorioGit> repositorio() const;

  // The records folder's files whose names match `nome` (a regular
  // expression), each as its bytes.
  base::Tarefa<std::map<std::string, BytesGk>> registros(std::string nome) const;

  // Writes a record (a new one refused when it exists), with the folder's
  // .gitignore; the script confirms it by reading it back.
  std::string gravarRegistro(const std::string& nome, const nlohmann::ordered_json& mapa, bool novo) const;

  // HEAD still the person's branch at `base`: exit 9 otherwise.
  static std::string conferirHead(const RepositorioGit& repo);

  // The work-tree files as they are now: bytes, git's id and mode. `gravar`
  // also writes each into the host's objects (a later write from git
  // objects needs them there).
  base::Tarefa<std::map<std::string, RemotoArquivo>> arquivos(std::vector<std::string> rels, bool gravar) const;

  // Published checkpoints among `lidos`: a record whose commit is on its
  // task branch.
  base::Tarefa<std::vector<PontoGitProjeto>> publicados(std::vector<PontoGitProjeto> lidos) const;

  // The records of `mapa` as checkpoints, those that do not parse left out.
  static std::vector<PontoGitProjeto> pontos(const std::map<std::string, BytesGk>& mapa, std::size_t teto);

  base::Tarefa<std::optional<std::string>> ref(std::string nome) const;

  // The bytes and mode of `rel` in `commit`, none when it has no such file;
  // each blob checked against its own id.
  base::Tarefa<std::map<std::string, RemotoArquivo>> noCommit(std::string commit, std::vector<std::string> rels) const;
};

} // namespace zerezi::git_ck
