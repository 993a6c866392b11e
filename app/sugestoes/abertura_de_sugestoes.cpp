#include "app/estado/familias/abertura_de_sugestoes.hpp"

#include "app/estado/familias/lista_de_conversas.hpp"
#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/sugestoes/sugestoes_de_chat.hpp"
#include "base/fluxo.hpp"
#include "data/banco/db.hpp"

namespace zerezi {

base::Tarefa<Conversation> AberturaDeSugestoes::abrirSugestaoDeChat(SugestaoDeChat sugestao) {
  auto& s = app();
  OpcoesDaNovaConversa opcoes;
  if (!sugestao.projeto.empty()) opcoes.projeto = sugestao.projeto;
  opcoes.reaproveitarVazia = false;
  auto nova = operacoesDaBiblioteca(s).newConversation(std::move(opcoes));
  Conversation c = co_await std::move(nova);
  c.title = sugestao.titulo;
  c.tituladaPorIa = true;
  auto gravar = nucleo(s).db.upsertConversation(c);
  co_await std::move(gravar);
  // The open copy and the list show the chosen title too.
  if (nucleo(s).current && nucleo(s).current->id() == c.id()) nucleo(s).current = c;
  for (auto& x : listaDeConversas(s).conversations) {
    if (x.id() == c.id()) x = c;
  }
  SugestoesDeChat::instance().dispensar(sugestao.id);
  nucleo(s).notifyListeners();
  co_return c;
}

} // namespace zerezi
