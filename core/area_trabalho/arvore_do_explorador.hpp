#pragma once
// What the project explorer shows, without widgets: which folders stay
// hidden, which items pass the filter, the rows of the expanded folders in
// order, the folders of a path and each file's symbol.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/inteligencia/observacao_ide.hpp"
#include "core/projetos/arquivos_do_projeto.hpp"

namespace zerezi::explorador {

using Listagens = std::map<std::string, std::vector<ItemArquivo>>;

// Build output, dependencies, version control and the project's trash: never shown.
bool pastaOculta(const ItemArquivo& item);

// `filtro` trimmed and lower-cased; a folder passes through a listed item below it.
bool correspondeAoFiltro(const ItemArquivo& item, const std::string& filtro, const Listagens& filhos);

struct LinhaDaArvore {
  ItemArquivo item;
  int profundidade = 0;
  bool aberta = false;
  bool carregando = false;
};

// The rows under `pasta`: each item of its listing, followed by the rows of
// an expanded folder (of every listed folder while filtering).
std::vector<LinhaDaArvore> linhasDaArvore(const std::string& pasta, const Listagens& filhos,
                                          const std::set<std::string>& abertas, const std::set<std::string>& carregando,
                                          const std::string& filtro);

// The folders from `raiz` down to `pasta` (both included); only `raiz` when
// `pasta` lies outside it. Both in the project's own separator.
std::vector<std::string> ancestraisDaPasta(const std::string& raiz, const std::string& pasta, char separador = '/');

// One step of a path shown as breadcrumbs: the name and the folder it stands for.
struct PassoDoCaminho {
  std::string nome;
  std::string pasta;
};
// From the project's name down to the file's name; `pasta` of the last step is the file's path.
std::vector<PassoDoCaminho> passosDoCaminho(const std::string& raiz, const std::string& nomeDoProjeto,
                                            const std::string& caminho, char separador = '/');

// A themed symbol for a file or folder, chosen by its extension or name.
const char* iconeDoArquivo(const std::string& nome, bool pasta);

// `caminho` relative to `raiz`, "/" separated; none outside it or for the root itself.
std::optional<std::string> relativoAoProjeto(const std::string& raiz, const std::string& caminho, char separador = '/');

// The first change of the task that names this file (never a folder); paths
// compare exactly, case included.
std::optional<MudancaObservada> mudancaDoItem(const std::string& raiz, const ItemArquivo& item,
                                              const std::vector<MudancaObservada>& mudancas, char separador = '/');

// The file a change names, for the editor: none for a removed file.
std::optional<ItemArquivo> arquivoDaMudanca(const std::string& raiz, const MudancaObservada& m, char separador = '/');

// The badge's letter and colour ("#RRGGBB"; a removed file takes the theme's error colour).
const char* letraDaMudanca(TipoMudancaObservada tipo);
const char* corDaMudanca(TipoMudancaObservada tipo);

} // namespace zerezi::explorador
