#include "app/biblioteca/operacoes_da_biblioteca.hpp"

#include "app/estado/app_state.hpp"
#include "data/banco/db.hpp"
#include "data/registros/message.hpp"

namespace zerezi {

base::Tarefa<Conversation> OperacoesDaBiblioteca::newConversation(OpcoesDaNovaConversa) {
  auto& s = app();
  auto agora = AppState::nowMs();
  Conversation c(AppState::newId(), s.contaDasConversas(), "", "", "", agora, agora);
  co_await s.db.upsertConversation(c);
  s.current = c;
  s.messages.clear();
  co_await s.refreshConversations();
  co_return c;
}

base::Tarefa<void> OperacoesDaBiblioteca::openConversation(std::string id, OpcoesDeAbertura opcoes) {
  auto& s = app();
  auto c = co_await s.db.getConversation(id);
  if (!c) co_return;
  s.current = *c;
  s.messages = co_await s.db.listMessages(id);
  if (opcoes.notify) s.notifyListeners();
}

base::Tarefa<void> OperacoesDaBiblioteca::renameConversation(std::string, std::string) { co_return; }
base::Tarefa<bool> OperacoesDaBiblioteca::deleteConversation(std::string, OpcoesDeExclusao) { co_return false; }
base::Tarefa<void> OperacoesDaBiblioteca::togglePin(std::string) { co_return; }
base::Tarefa<void> OperacoesDaBiblioteca::definirConversaArquivada(std::string, bool) { co_return; }
base::Tarefa<void> OperacoesDaBiblioteca::updateCurrent(AjusteDaConversaAtual) { co_return; }
base::Tarefa<void> OperacoesDaBiblioteca::recarregarConversaExterna(std::string) { co_return; }
base::Tarefa<bool> OperacoesDaBiblioteca::abrirConversaPorLink(std::string) { co_return false; }

base::Tarefa<void> OperacoesDaBiblioteca::novoChat() {
  auto& s = app();
  s.current.reset();
  s.messages.clear();
  s.notifyListeners();
  co_return;
}

} // namespace zerezi
