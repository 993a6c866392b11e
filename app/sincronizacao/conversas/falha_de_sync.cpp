#include "app/sincronizacao/conversas/falha_de_sync.hpp"

#include <system_error>

#include "rede/llm_exception.hpp"
#include "textos/idioma.hpp"

namespace zerezi {
namespace {

constexpr const char* kRespostaDemorou = "A resposta demorou demais";

bool codigoDeRede(const std::error_code& c) {
  static const std::errc kRede[] = {
      std::errc::connection_refused, std::errc::connection_reset,   std::errc::connection_aborted,
      std::errc::network_down,       std::errc::network_unreachable, std::errc::network_reset,
      std::errc::host_unreachable,   std::errc::timed_out,           std::errc::not_connected,
      std::errc::broken_pipe,
  };
  for (auto e : kRede)
    if (c == e) return true;
  return false;
}

} // namespace

bool falhaDeRede(const std::exception_ptr& falha) {
  if (!falha) return false;
  try {
    std::rethrow_exception(falha);
  } catch (const LlmException& e) {
    if (e.tipo() == std::optional<std::string>("rede")) return true;
    return !e.status() && e.error().rfind(kRespostaDemorou, 0) == 0;
  } catch (const base::TarefaCancelada&) {
    // A request aborted in flight.
    return true;
  } catch (const std::system_error& e) {
    return codigoDeRede(e.code());
  } catch (...) {
    return false;
  }
}

std::string textoDaFalhaDeSync(const std::exception_ptr& falha) {
  if (falhaDeRede(falha)) return t("Não consegui falar com o servidor agora. Vou tentar de novo sozinho.");
  try {
    if (falha) std::rethrow_exception(falha);
  } catch (const LlmException& e) {
    if (e.status() && (*e.status() == 401 || *e.status() == 403))
      return t("Sua sessão expirou. Entre de novo na conta para sincronizar.");
  } catch (...) {
  }
  return t("Não consegui terminar a sincronização agora. Vou tentar de novo sozinho.");
}

namespace detalhe {

base::Tarefa<void> cancelamentoConcluido() { co_return; }

} // namespace detalhe

base::Tarefa<void> cancelarEmSilencio(std::optional<base::Cancelamento>& assinatura) {
  if (assinatura) assinatura->cancelar();
  assinatura.reset();
  return detalhe::cancelamentoConcluido();
}

} // namespace zerezi
