#include "app/chat/mensagem/links_da_conversa.hpp"

#include "app/estado/familias/lista_de_conversas.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "core/markdown/links_da_conversa.hpp"
#include "core/projetos/projeto_daqui.hpp"
#include "core/projetos/projetos.hpp"
#include "data/registros/conversation.hpp"

namespace zerezi {

std::optional<std::string> caminhoLocalDoLink(const AppState& s, const std::string& destino,
                                              const std::string& conversaId) {
  if (conversaId.empty()) return std::nullopt;
  const Conversation* c = nullptr;
  if (nucleo(s).current && nucleo(s).current->id() == conversaId) {
    c = &*nucleo(s).current;
  } else {
    for (const auto& x : listaDeConversas(s).conversations)
      if (x.id() == conversaId) {
        c = &x;
        break;
      }
  }
  if (!c || !c->codigo || c->projeto.empty()) return std::nullopt;
  const auto projeto = Projetos::instance().porNome(c->projeto);
  if (!projeto || projeto->onde != OndeMora::local || !daquiMesmo(*projeto) || projeto->caminho.empty())
    return std::nullopt;
  const auto candidato = referenciaDentroDoProjeto(destino, projeto->caminho);
  if (!candidato) return std::nullopt;
  return caminhoDentroDaRaiz(*candidato, projeto->caminho);
}

} // namespace zerezi
