// The found agents' scan and adoption reach the application state through
// these hooks: the account in use and the steps of a new conversation.
#include <optional>
#include <string>

#include "agentes_encontrados/ganchos_da_conta.hpp"
#include "app/estado/app_state.hpp"
#include "app/estado/familias/lista_de_conversas.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/texto.hpp"
#include "data/banco/db.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/provider_profile.hpp"
#include "inicio/arranque_privado.hpp"

namespace zerezi::arranque {

void darGanchosAosAgentesEncontrados(AppState& s) {
  agentes_encontrados::Ganchos g;
  g.contaDasConversas = [&s] { return sincronizacaoDaConta(s).contaDasConversas(); };
  g.idDaConta = [&s]() -> std::optional<std::string> {
    const auto& conta = sincronizacaoDaConta(s).conta;
    if (!conta) return std::nullopt;
    return conta->id;
  };
  g.chaveDaConta = [&s] {
    const auto& conta = sincronizacaoDaConta(s).conta;
    const std::string c =
        conta && !base::aparar(conta->email).empty() ? conta->email : nucleo(s).store.contaLocal();
    return base::minusculas(base::aparar(c));
  };
  g.novoChat = [&s]() -> base::Tarefa<void> {
    auto limpar = operacoesDaBiblioteca(s).novoChat();
    co_await std::move(limpar);
  };
  g.novaConversa = [&s](std::string projeto) -> base::Tarefa<Conversation> {
    auto criar = operacoesDaBiblioteca(s).newConversation({.projeto = projeto, .reaproveitarVazia = false});
    co_return co_await std::move(criar);
  };
  g.temProvedor = [&s](const std::string& id) {
    for (const auto& p : provedoresEMotores(s).providers)
      if (p.id() == id) return true;
    return false;
  };
  g.ligarMcp = [&s](std::string slug, Conversation conversa) -> base::Tarefa<std::optional<std::string>> {
    auto ligar = motorDeTurnos(s).alternarMcpNaConversa(std::move(slug), true, &conversa);
    co_return co_await std::move(ligar);
  };
  g.gravarConversa = [&s](Conversation c) -> base::Tarefa<void> {
    auto escrita = nucleo(s).db.upsertConversation(c);
    co_await std::move(escrita);
    auto& atual = nucleo(s).current;
    if (atual && atual->id() == c.id()) atual = c;
    nucleo(s).notifyListeners();
  };
  g.atualizarConversas = [&s]() -> base::Tarefa<void> {
    auto lista = listaDeConversas(s).refreshConversations();
    co_await std::move(lista);
  };
  agentes_encontrados::usar(std::move(g));
}

} // namespace zerezi::arranque
