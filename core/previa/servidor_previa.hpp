#pragma once
// Preview servers of projects: one loopback static server per root, reused,
// reached through a secret first path segment (then a cookie). PHP pages
// are not served yet: they fail with the code "php_indisponivel".
#include <stdexcept>
#include <string>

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
  static base::Tarefa<ResultadoServidorPrevia> abrir(std::string arquivo, std::string raiz);
  // Stops every preview server.
  static base::Tarefa<void> encerrar();
};

} // namespace zerezi
