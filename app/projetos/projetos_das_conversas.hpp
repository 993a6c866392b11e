#pragma once
// Projects of conversations: code mode, the project of each conversation in
// the list, and the projects the sidebar shows.
#include <map>
#include <optional>
#include <set>
#include <string>

#include "app/estado/familia.hpp"
#include "base/tarefa.hpp"

namespace zerezi {

class Conversation;

class ProjetosDasConversas : public FamiliaDoEstado<ProjetosDasConversas> {
public:
  std::map<std::string, std::string> projetosDaPagina;
  std::map<std::string, std::string> projetosDoEspaco;
  std::set<std::string> nomesDoEspaco;
  std::set<std::string> regrasAtivas;

  // The one rule for code mode.
  bool modoCodigoDe(const Conversation* conversa) const;
  bool modoCodigo() const;
  base::Tarefa<void> adotarProjetoAberto(std::string nome);
  // Drops the cached project page of the list.
  void _esquecerPaginaDosProjetosNaLista();
  std::string _projetoDaConversaNaLista(const std::string& conversaId);
};

} // namespace zerezi
