#include "app/projetos/projetos_das_conversas.hpp"

#include "app/estado/app_state.hpp"

namespace zerezi {

bool ProjetosDasConversas::modoCodigoDe(const Conversation* conversa) const {
  return conversa != nullptr && conversa->codigo;
}
bool ProjetosDasConversas::modoCodigo() const {
  const auto& s = app();
  return modoCodigoDe(s.current ? &*s.current : nullptr);
}
base::Tarefa<void> ProjetosDasConversas::adotarProjetoAberto(std::string) { co_return; }
void ProjetosDasConversas::_esquecerPaginaDosProjetosNaLista() { projetosDaPagina.clear(); }
std::string ProjetosDasConversas::_projetoDaConversaNaLista(const std::string&) { return {}; }

} // namespace zerezi
