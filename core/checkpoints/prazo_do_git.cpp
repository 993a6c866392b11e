#include "core/checkpoints/prazo_do_git.hpp"

#include <glib.h>

#include <algorithm>
#include <cstdint>
#include <exception>

#include "base/cancelamento.hpp"

namespace zerezi {

base::Tarefa<base::ResultadoDeProcesso> processoComPrazo(std::vector<std::string> argumentos,
                                                         base::OpcoesDeProcesso opcoes,
                                                         std::chrono::milliseconds prazo) {
  base::Cancelamento parada;
  auto* parar = new base::Cancelamento(parada);
  const guint fonte = g_timeout_add_full(
      G_PRIORITY_DEFAULT, static_cast<guint>(std::max<std::int64_t>(1, prazo.count())),
      +[](gpointer p) {
        static_cast<base::Cancelamento*>(p)->cancelar();
        return G_SOURCE_REMOVE;
      },
      parar, [](gpointer p) { delete static_cast<base::Cancelamento*>(p); });
  std::exception_ptr erro;
  base::ResultadoDeProcesso r;
  try {
    auto processo = base::executarProcesso(std::move(argumentos), std::move(opcoes), parada);
    r = co_await std::move(processo);
  } catch (...) {
    erro = std::current_exception();
  }
  const bool expirou = parada.cancelado();
  if (!expirou) g_source_remove(fonte);
  if (expirou) throw PrazoDoGitEsgotado();
  if (erro) std::rethrow_exception(erro);
  co_return r;
}

std::chrono::milliseconds& prazoDoGitDosComandos() {
  static std::chrono::milliseconds prazo = std::chrono::seconds(60);
  return prazo;
}

} // namespace zerezi
