#include "core/automacoes/casa_zerezi.hpp"

#include <glib.h>
#include <glib/gstdio.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "plataforma/pastas_padrao.hpp"

namespace zerezi {

std::string CasaZerezi::pasta() { return plataforma::pastaPessoal() + "/.zerezi"; }

base::Tarefa<void> CasaZerezi::preparar() {
  std::string caminho = pasta();
  auto criar = [caminho] {
    if (g_mkdir_with_parents(caminho.c_str(), 0700) != 0)
      throw std::runtime_error("não criei " + caminho + ": " + std::strerror(errno));
  };
  co_await base::emTrabalhador(std::move(criar));
}

CatalogoHooksZerezi& CatalogoHooksZerezi::instance() {
  static CatalogoHooksZerezi c;
  return c;
}

// Hooks live in the home folder once the hooks page writes them.
base::Tarefa<void> CatalogoHooksZerezi::carregar() {
  carregado = true;
  co_return;
}

} // namespace zerezi
