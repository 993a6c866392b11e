#pragma once
// Projects of conversations: code mode, the project of each conversation in
// the list, and the projects the sidebar shows.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "app/estado/nucleo/familia.hpp"
#include "base/tarefa.hpp"
#include "core/tarefas/trabalho_na_lista.hpp"
#include "data/preferencias/store.hpp"

namespace zerezi {

class Conversation;
struct Projeto;

// The house engines: one for chat, one for code.
inline constexpr const char* kMotorConversa = "Zerezi";
inline constexpr const char* kMotorCodigo = "Tovrin";

// The canonical code flag: no project, no code mode; else the opposite of ZU.
bool codigoCanonico(bool zu, const std::string& projeto);

class ProjetosDasConversas : public FamiliaDoEstado<ProjetosDasConversas> {
public:
  std::map<std::string, std::string> projetosDaPagina;
  std::map<std::string, std::string> projetosDoEspaco;
  std::set<std::string> nomesDoEspaco;
  std::set<std::string> regrasAtivas;
  // The page `projetosDaPagina` was built from (its storage, length and list
  // generation); none forces a rebuild.
  const void* listaDosProjetosNaLista = nullptr;
  std::size_t tamanhoDosProjetosNaLista = 0;
  std::int64_t geracaoDosProjetosNaLista = -1;
  std::optional<RetratoDoCatalogoDeProjetos> retratoDoCatalogo;
  std::set<std::string> projetosRemovidos;
  // The companion's folder fence; none until governance is wired.
  std::function<bool()> naCercaDaDazudir;

  // The one rule for code mode.
  bool modoCodigoDe(const Conversation* conversa) const;
  bool modoCodigo() const;
  bool lugarTravado(const Conversation* conversa) const;
  base::Tarefa<void> definirProjetoDaConversa(std::string nome);
  base::Tarefa<void> moverParaProjeto(std::string conversaId, std::string nome);
  base::Tarefa<void> adotarProjetoAberto(std::string nome);
  std::string _projetoIdDaConversa(const Conversation& conversa) const;
  bool regrasDoProjetoAtivasEm(const std::string& conversaId) const;
  bool projetoEstaArquivado(const Projeto& projeto) const;
  bool projetoRemovidoDaLista(const std::string& nome);
  std::map<std::string, TrabalhoNaLista> trabalhoDosProjetosNaLista(
      const std::map<std::string, TrabalhoNaLista>& porConversa);
  // Drops the cached project page of the list.
  void _esquecerPaginaDosProjetosNaLista();
  std::string _projetoDaConversaNaLista(const std::string& conversaId);
  void _atualizarPaginaDosProjetosNaLista();
  // "Zerezi" for chat, "Tovrin" for code; none when no correction is due.
  static std::optional<std::string> motorDaCasaCorrigido(const std::string& motor, bool codigo);

private:
  void _acertarMotorDaCasa(Conversation& conversa) const;
  base::Tarefa<void> _salvarProjetoDaConversa(Conversation conversa);
};

// The family inside the one state, for callers that include only this header.
ProjetosDasConversas& projetosDasConversas(AppState& estado);
const ProjetosDasConversas& projetosDasConversas(const AppState& estado);

} // namespace zerezi
