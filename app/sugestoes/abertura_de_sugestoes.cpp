#include "app/sugestoes/abertura_de_sugestoes.hpp"

#include "app/estado/app_state.hpp"
#include "app/sugestoes/sugestoes_de_chat.hpp"
#include "data/banco/db.hpp"

namespace zerezi {

base::Tarefa<Conversation> AberturaDeSugestoes::abrirSugestaoDeChat(SugestaoDeChat sugestao) {
  auto& s = app();
  OpcoesDaNovaConversa opcoes;
  if (!sugestao.projeto.empty()) opcoes.projeto = sugestao.projeto;
  opcoes.reaproveitarVazia = false;
  auto nova = s.newConversation(std::move(opcoes));
  Conversation c = co_await std::move(nova);
  c.title = sugestao.titulo;
  c.tituladaPorIa = true;
  auto gravar = s.db.upsertConversation(c);
  co_await std::move(gravar);
  // The open copy and the list show the chosen title too.
  if (s.current && s.current->id() == c.id()) s.current = c;
  for (auto& x : s.conversations) {
    if (x.id() == c.id()) x = c;
  }
  SugestoesDeChat::instance().dispensar(sugestao.id);
  s.notifyListeners();
  co_return c;
}

} // namespace zerezi
