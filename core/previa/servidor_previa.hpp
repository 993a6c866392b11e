#pragma once
// Preview servers of projects, on 127.0.0.1: one static server per root and
// one PHP built-in server per root for .php and .phtml pages, each reached
// through its own secret first path segment (then a cookie).
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/tarefa.hpp"

namespace zerezi {

struct ResultadoServidorPrevia {
  std::string url;
};

// An expected failure of a preview, with its code.
class FalhaServidorPrevia : public std::runtime_error {
public:
  explicit FalhaServidorPrevia(std::string codigo) : std::runtime_error(codigo), codigo(std::move(codigo)) {}
  std::string codigo;
};

// The Portuguese text for a failure's code.
std::string mensagemFalhaServidorPrevia(const FalhaServidorPrevia& falha);

class ServidorPrevia {
public:
  // Serves `arquivo` from the server of `raiz` and gives the address to open.
  // `conteudoAtual` is unsaved editor text served instead of the file (not
  // for PHP pages, which run from the disk only).
  static base::Tarefa<ResultadoServidorPrevia> abrir(std::string arquivo, std::string raiz,
                                                     std::optional<std::string> conteudoAtual = std::nullopt);
  // Whether `destino` is a page of a preview server running now: its secret
  // first segment, or a page of the same server `origem` (the page that
  // leads there) already is on. The in-app browser opens nothing else on
  // this computer.
  static bool serve(const std::string& destino, const std::string& origem);
  // Stops every preview server; a PHP child that ignores SIGTERM is killed after 2 s.
  static base::Tarefa<void> encerrar();
};

// The environment a PHP preview child is started with: a few neutral
// variables of this process and the three preview variables, nothing else.
std::vector<std::string> ambienteDoPhpDaPrevia(const std::string& segredo, const std::string& cookie,
                                               const std::string& raiz);

} // namespace zerezi
