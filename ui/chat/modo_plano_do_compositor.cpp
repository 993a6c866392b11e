#include "ui/chat/modo_plano_do_compositor.hpp"

#include "app/estado/app_state.hpp"
#include "base/tarefa.hpp"
#include "ui/moldura/aviso_no_topo.hpp"

namespace zerezi {

namespace {

base::Tarefa<void> alternar(AppState& a, std::optional<std::string> conversa) {
  try {
    if (conversa) {
      auto definir = a.definirModoPlano(*conversa, !a.modoPlanoEm(*conversa));
      co_await std::move(definir);
      co_return;
    }
    if (!a.current) {
      auto nova = a.newConversation();
      const Conversation c = co_await std::move(nova);
      if (!a.current || a.current->id() != c.id()) {
        auto abrir = a.openConversation(c.id(), {.notify = false});
        co_await std::move(abrir);
      }
    }
    if (!a.current) co_return;
    const std::string id = a.current->id();
    auto definir = a.definirModoPlano(id, !a.modoPlanoEm(id));
    co_await std::move(definir);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    avisarNoTopo(AvisoNoTopo{.texto = e.what()});
  }
}

} // namespace

void alternarModoPlano(AppState& estado, std::optional<std::string> conversa) {
  base::disparar(alternar(estado, std::move(conversa)), "modo plano da conversa");
}

} // namespace zerezi
