// The wait for a connection the person completes in the browser.
#include <glib.h>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "core/habilidades/catalogo_habilidades.hpp"

namespace zerezi {

namespace {

constexpr std::chrono::milliseconds kIntervalo{2000};
constexpr int kFalhasSeguidas = 3;

} // namespace

RelogioDaConexao& RelogioDaConexao::padrao() {
  static RelogioDaConexao r{
      .agoraMs = [] { return static_cast<std::int64_t>(g_get_monotonic_time() / 1000); },
      .esperar = [](std::chrono::milliseconds d) -> base::Tarefa<void> { co_await base::esperar(d); }};
  return r;
}

base::Tarefa<bool> acompanharConexao(InterpretarConexao interpretar, ConsultarConexao consultar,
                                     MarcarConexao marcar, std::string provedor, std::chrono::seconds limite,
                                     RelogioDaConexao relogio) {
  auto marcarSe = [&](const std::string& texto, bool erro, bool avisar) {
    if (marcar) marcar(provedor, texto, erro, avisar);
  };
  marcarSe("Aguardando confirmação", false, false);
  const std::int64_t prazo = relogio.agoraMs() + std::chrono::duration_cast<std::chrono::milliseconds>(limite).count();
  int falhas = 0;
  while (relogio.agoraMs() < prazo) {
    auto pausa = relogio.esperar(kIntervalo);
    co_await std::move(pausa);

    nlohmann::json resposta;
    try {
      auto pedido = consultar();
      resposta = co_await std::move(pedido);
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (...) {
      if (++falhas >= kFalhasSeguidas) {
        marcarSe("Conexão caiu; não consegui conferir", true, true);
        co_return false;
      }
      continue;
    }
    falhas = 0;

    // A reading or a mark that fails counts as one failed poll.
    try {
      const std::string estado = interpretar(resposta);
      if (estado == "success") {
        marcarSe("Conectado com sucesso", false, true);
        co_return true;
      }
      if (estado.rfind("error:", 0) == 0) {
        std::string motivo = base::aparar(std::string_view(estado).substr(6));
        marcarSe(motivo.empty() ? "Não conectou" : motivo, true, true);
        co_return false;
      }
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (...) {
      falhas = 1;
    }
  }
  marcarSe("Não conectou; tente novamente", true, true);
  co_return false;
}

} // namespace zerezi
