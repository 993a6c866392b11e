// Shutdown of the main process's state, in order.
#include <chrono>

#include <nlohmann/json.hpp>

#include "app/ciclo_de_vida/boot_privado.hpp"
#include "app/estado/app_state.hpp"
#include "data/banco/db.hpp"
#include "data/log_local.hpp"

namespace zerezi {

namespace {

int gerandoAinda(const AppState& s) {
  int n = 0;
  for (const auto& [id, sessao] : s.sessoes) {
    if (sessao->gerando) ++n;
  }
  return n;
}

} // namespace

base::Tarefa<void> AppState::encerrar() {
  if (encerrando) co_return;
  encerrando = true;

  // The waiting prompts stay stored and in memory; only the account's queue state goes.
  estadoFilas.limpar();
  boot::pararDeOuvirMissoes(*this);

  LogLocal::instance().registrar("encerramento_inicio");
  co_await LogLocal::instance().esvaziar();

  boot::cancelarTemporizadores(*this);

  std::vector<std::string> ids;
  for (const auto& [id, sessao] : sessoes) ids.push_back(id);
  for (const auto& id : ids) stopEm(id, false);

  const auto inicio = std::chrono::steady_clock::now();
  while (gerandoAinda(*this) > 0 && std::chrono::steady_clock::now() - inicio < esperaDasSessoesNoEncerramento) {
    co_await base::esperar(std::chrono::milliseconds(50));
  }
  if (int n = gerandoAinda(*this); n > 0) {
    LogLocal::instance().registrar("encerramento_stream_pendente", {{"quantidade", n}}, NivelDoLog::aviso);
  }

  co_await drenarPersistenciaPendente();
  co_await boot::encerrarServicos(*this);
  co_await db.fechar();

  LogLocal::instance().registrar("encerramento_concluido");
  co_await LogLocal::instance().esvaziar();
}

} // namespace zerezi
