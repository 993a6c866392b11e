#pragma once
// The file search tools: a content search (ripgrep here, grep on an SSH host
// through the conversation's terminal, else a built-in walk over the
// project's file operations) and a name search (find on an SSH host, else
// the local name walk). Every path skips the same bulky or generated folders.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/projetos/projetos.hpp"

namespace zerezi {

// One content search, as the tool case fills it from the arguments.
struct PedidoDeBusca {
  // The folder to search; empty: the project's root, else its working folder.
  std::string caminho;
  std::string texto;
  bool regex = false;
  bool diferenciarMaiusculas = true;
  // Empty: every file.
  std::string padraoArquivo;
  int limite = 100;
  std::optional<Projeto> projeto;
  Ligacoes ligacoes;
  std::string conversaId;
  // Fails when the running edit was cancelled.
  std::function<void()> conferir;
};

namespace busca {

// The skipped folders' names, as the external programs compare them (exactly).
const std::vector<std::string_view>& pastasPuladas();
// The walk compares them ignoring case.
bool pastaPuladaNaCaminhada(std::string_view nome);
// A hit's line trimmed on the right and cut at 600 characters with "…".
std::string linhaDoAchado(std::string linha);
// ripgrep's arguments after the program name.
std::vector<std::string> argumentosDoRg(const PedidoDeBusca& pedido);

} // namespace busca

// The shell command of the content search on an SSH host; everything the
// model sent is quoted.
std::string comandoDeBuscaNoServidor(bool diferenciarMaiusculas, int limite, const std::string& padraoArquivo,
                                     bool regex, const std::string& texto);

namespace ferramentas {

// The content search's hits (at most `limite` lines); raises a format error
// for an empty text, an invalid pattern or ripgrep's refusal.
base::Tarefa<std::vector<std::string>> _procurar(PedidoDeBusca pedido);
// None when ripgrep cannot be used (not installed, folder not on this computer).
base::Tarefa<std::optional<std::vector<std::string>>> _procurarComRg(PedidoDeBusca pedido);
// None when the remote search cannot be used (no connected SSH terminal,
// a failed command).
base::Tarefa<std::optional<std::vector<std::string>>> _procurarNoServidor(PedidoDeBusca pedido);

// A file pattern as an anchored expression over a relative path: "**/" any
// folders (none included), "**" anything, "*" and "?" within one name.
std::string _regexDeGlob(const std::string& padrao);
// The path shown relative to the search folder when it lies below it.
std::string _relativoNaBusca(const std::string& caminho, const std::string& raiz);

} // namespace ferramentas

void registrarFerramentasDeBusca();

} // namespace zerezi
