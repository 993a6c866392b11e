#include "core/oficial/processo/processo_do_runtime.hpp"

#include <glib.h>

#include <stdexcept>

#include "base/cancelamento.hpp"

namespace zerezi::runtime_oficial {

base::Tarefa<base::ResultadoDeProcesso> rodarComandoDoRuntime(std::vector<std::string> argumentos,
                                                              std::chrono::milliseconds prazo,
                                                              std::vector<std::pair<std::string, std::string>> ambiente) {
  base::Cancelamento c;
  auto* copia = new base::Cancelamento(c);
  const guint fonte = g_timeout_add_full(
      G_PRIORITY_DEFAULT, static_cast<guint>(prazo.count()),
      +[](gpointer d) -> gboolean {
        static_cast<base::Cancelamento*>(d)->cancelar();
        return G_SOURCE_REMOVE;
      },
      copia, +[](gpointer d) { delete static_cast<base::Cancelamento*>(d); });
  base::OpcoesDeProcesso opcoes;
  opcoes.ambiente = std::move(ambiente);
  base::ResultadoDeProcesso r;
  try {
    auto processo = base::executarProcesso(std::move(argumentos), std::move(opcoes), c);
    r = co_await std::move(processo);
  } catch (const std::runtime_error&) {
    if (!c.cancelado()) {
      g_source_remove(fonte);
      throw;
    }
  }
  if (c.cancelado()) {
    // Abandoned, not waited for: a time-out is a failure, never an answer.
    throw std::runtime_error("O cliente oficial não respondeu em " +
                             std::to_string(std::chrono::duration_cast<std::chrono::seconds>(prazo).count()) + " s.");
  }
  g_source_remove(fonte);
  co_return r;
}

} // namespace zerezi::runtime_oficial
