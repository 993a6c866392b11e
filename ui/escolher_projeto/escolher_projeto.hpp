#pragma once
// The project selector: a recent project, a new local folder, an SSH server,
// another device's folder, or none; and
// the opening flows behind those choices.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "core/projetos/projetos.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

enum class FiltroDoSeletorProjeto { todos, local, remoto };

// The projects of `lista` that pass the kind filter, in the same order.
std::vector<Projeto> projetosDoSeletor(const std::vector<Projeto>& lista, FiltroDoSeletorProjeto filtro);
// Same kind, path, host and owner; user and port are not compared.
bool _mesmoProjeto(const std::optional<Projeto>& atual, const Projeto& projeto);
// The origin shown beside a project, translated.
std::string _origemDoProjeto(const Projeto& projeto);
// What the selector lists: archived projects only when shown, then the
// search over name, path, host, user and origin.
std::vector<Projeto> projetosListados(const std::vector<Projeto>& fonte, const std::string& busca, bool mostrarArquivados,
                                      const std::function<bool(const Projeto&)>& arquivado);

// The desktop folder chooser; none when dismissed.
base::Tarefa<std::optional<std::string>> escolherPastaNoSistema(GtkWidget* origem);
// Whether a local folder exists; none when it cannot be examined.
base::Tarefa<std::optional<bool>> conferirDiretorio(std::string caminho);

// Folder chooser, then the folder opened as a new local project. True once
// the project is current.
base::Tarefa<bool> abrirNovoProjetoLocal(GtkWidget* origem);

// The project name of a remote folder: its last non-empty segment, the whole
// path when it has none ("/").
std::string nomeDaPastaRemota(const std::string& caminho);
// The SSH form on the conversation's terminal, then the folder on the
// server, opened as a new SSH project. True once the project is current.
// `reusarConexao`: a terminal already connected skips the form.
base::Tarefa<bool> abrirNovaConexaoSsh(GtkWidget* origem, bool reusarConexao = false);

// Opens the selector anchored at `ancora` and carries out the choice;
// `aoFechar` runs once everything it started has finished: `escolheu` is
// true only when a project became current through it.
void escolherProjeto(AppState& estado, GtkWidget* ancora, std::function<void(bool escolheu)> aoFechar,
                     FiltroDoSeletorProjeto filtro = FiltroDoSeletorProjeto::todos);

} // namespace zerezi
