#include "app/biblioteca/lista_de_conversas.hpp"

#include "app/estado/app_state.hpp"
#include "data/banco/db.hpp"

namespace zerezi {

bool filtrosDeConversasIguais(const std::optional<FiltroDaLista>& a, const std::optional<FiltroDaLista>& b) {
  if (!a || !b) return !a && !b;
  return a->incluirChatSolto == b->incluirChatSolto && a->projetos == b->projetos;
}

base::Tarefa<void> ListaDeConversas::refreshConversations() {
  auto& s = app();
  FiltroDeConversas f;
  f.conta = s.contaDasConversas();
  f.query = busca;
  f.limit = tamanhoDaPagina + 1;
  auto lista = co_await s.db.listConversations(f);
  temMais = static_cast<int>(lista.size()) > tamanhoDaPagina;
  if (temMais) lista.erase(lista.begin() + tamanhoDaPagina, lista.end());
  conversations = std::move(lista);
  contaDaLista = f.conta;
  _recalcularLista();
  s.notifyListeners();
}

base::Tarefa<void> ListaDeConversas::search(std::string texto) {
  busca = std::move(texto);
  tamanhoDaPagina = 50;
  co_await refreshConversations();
}

base::Tarefa<void> ListaDeConversas::carregarMais() {
  tamanhoDaPagina += 50;
  co_await refreshConversations();
}

base::Tarefa<void> ListaDeConversas::filtrarLista(std::optional<FiltroDaLista> filtro) {
  filtroPedido = std::move(filtro);
  co_await refreshConversations();
}

bool ListaDeConversas::listaPublicadaCorresponde(const std::optional<FiltroDaLista>& filtro) const {
  return filtrosDeConversasIguais(filtro, filtroPublicado);
}

void ListaDeConversas::_recalcularLista() {
  linhasDaLista = agruparConversas(conversations, agrupamento, {}, {}, gruposRecolhidos);
}

base::Tarefa<void> ListaDeConversas::alternarGrupo(std::string chave) {
  if (!gruposRecolhidos.erase(chave)) gruposRecolhidos.insert(chave);
  _recalcularLista();
  app().notifyListeners();
  co_return;
}

bool ListaDeConversas::grupoRecolhido(const std::string& chave) const { return gruposRecolhidos.count(chave) > 0; }

base::Tarefa<void> ListaDeConversas::definirAgrupamento() {
  agrupamento = Agrupamento::projeto;
  co_return;
}

base::Tarefa<void> ListaDeConversas::criarPasta(std::string) { co_return; }
base::Tarefa<void> ListaDeConversas::renomearPasta(std::string, std::string) { co_return; }
base::Tarefa<std::optional<std::string>> ListaDeConversas::excluirPasta(std::string, bool) { co_return std::nullopt; }
std::optional<std::string> ListaDeConversas::porQueNaoExcluir(const std::string&) const { return std::nullopt; }
int ListaDeConversas::conversasNaPasta(const std::string&) const { return 0; }

std::map<std::string, TrabalhoNaLista> ListaDeConversas::trabalhoDasConversasNaLista(
    std::optional<std::map<std::string, TrabalhoNaLista>> tarefas) {
  return tarefas.value_or(std::map<std::string, TrabalhoNaLista>{});
}

} // namespace zerezi
