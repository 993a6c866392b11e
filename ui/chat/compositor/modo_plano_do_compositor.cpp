#include "ui/chat/compositor/modo_plano_do_compositor.hpp"

#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/estado/familias/plano_da_conversa.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/cancelamento.hpp"
#include "base/fluxo.hpp"
#include "base/tarefa.hpp"
#include "data/registros/conversation.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"

namespace zerezi {

namespace {

base::Tarefa<void> alternar(AppState& a, std::optional<std::string> conversa) {
  try {
    if (conversa) {
      auto definir = planoDaConversa(a).definirModoPlano(*conversa, !planoDaConversa(a).modoPlanoEm(*conversa));
      co_await std::move(definir);
      co_return;
    }
    if (!nucleo(a).current) {
      auto nova = operacoesDaBiblioteca(a).newConversation();
      const Conversation c = co_await std::move(nova);
      if (!nucleo(a).current || nucleo(a).current->id() != c.id()) {
        auto abrir = operacoesDaBiblioteca(a).openConversation(c.id(), {.notify = false});
        co_await std::move(abrir);
      }
    }
    if (!nucleo(a).current) co_return;
    const std::string id = nucleo(a).current->id();
    auto definir = planoDaConversa(a).definirModoPlano(id, !planoDaConversa(a).modoPlanoEm(id));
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
