#pragma once
// The conversation list: the published page, search, paging, tab filters,
// grouped rows and folders.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/estado/nucleo/familia.hpp"
#include "base/tarefa.hpp"
#include "core/tarefas/trabalho_na_lista.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/lista_agrupada.hpp"

namespace zerezi {

struct FiltroDeConversas;
struct EntradasDoAgrupamento;

// The sidebar tabs' filter.
struct FiltroDaLista {
  bool incluirChatSolto = false;
  std::set<std::string> projetos;
};

bool filtrosDeConversasIguais(const std::optional<FiltroDaLista>& a, const std::optional<FiltroDaLista>& b);

// Work that follows the grouping of a long list on the worker that groups it
// (the sidebar's rows): `preparar` runs on the main loop with the counts the
// list is to be published with and gives the work, or none; the work runs on
// the worker over the list and its groups and gives what to run on the main
// loop just before the list is published, or nothing.
class ObraAoAgrupar {
public:
  using Entrega = std::function<void()>;
  using Trabalho = std::function<Entrega(const std::vector<Conversation>&, const std::vector<LinhaDaLista>&)>;
  virtual ~ObraAoAgrupar() = default;
  virtual Trabalho preparar(const std::map<std::string, std::int64_t>& contagem) = 0;
};

class ListaDeConversas : public FamiliaDoEstado<ListaDeConversas> {
public:
  std::vector<Conversation> conversations;
  std::string busca;
  int tamanhoDaPagina = 50;
  bool temMais = false;
  std::map<std::string, std::int64_t> contagemPorProjeto;
  std::set<std::string> projetosComConversas;
  std::string contaDaLista;
  std::int64_t soltasNaLista = 0;
  std::optional<FiltroDaLista> filtroPedido;
  std::optional<FiltroDaLista> filtroPublicado;
  std::int64_t geracaoDaLista = 0;
  std::set<std::string> pastasCompletadas;
  Agrupamento agrupamento = Agrupamento::nenhum;
  std::set<std::string> gruposRecolhidos;
  std::vector<LinhaDaLista> linhasDaLista;

  base::Tarefa<void> refreshConversations();
  base::Tarefa<void> search(std::string texto);
  base::Tarefa<void> carregarMais();
  base::Tarefa<void> filtrarLista(std::optional<FiltroDaLista> filtro);
  bool listaPublicadaCorresponde(const std::optional<FiltroDaLista>& filtro) const;
  void _recalcularLista();
  base::Tarefa<void> alternarGrupo(std::string chave);
  bool grupoRecolhido(const std::string& chave) const;
  base::Tarefa<void> definirAgrupamento();
  base::Tarefa<void> criarPasta(std::string nome);
  base::Tarefa<void> renomearPasta(std::string antigo, std::string novo);
  base::Tarefa<std::optional<std::string>> excluirPasta(std::string nome, bool levandoAsConversas = false);
  std::optional<std::string> porQueNaoExcluir(const std::string& nome) const;
  int conversasNaPasta(const std::string& nome) const;
  std::map<std::string, TrabalhoNaLista> trabalhoDasConversasNaLista(
      std::optional<std::map<std::string, TrabalhoNaLista>> tarefas = std::nullopt);

  std::string estiloLista() const;
  base::Tarefa<void> definirEstiloLista(std::string estilo);
  base::Tarefa<void> reordenarPastas(std::vector<std::string> lista);
  base::Tarefa<void> tirarConversasDaPasta(std::string nome);
  // Loads the rest of an open folder that the page cut short.
  base::Tarefa<void> completarPasta(std::string chave);
  base::Tarefa<void> _completarPastasAbertas();
  std::string pastaDaConversaNaLista(const std::string& conversaId);

  // The folders the list knows: `pastas_chat`, then the recent projects.
  std::vector<std::string> _pastasDaLista() const;
  // A folder time in whole seconds that always comes after `oposto[nome]`.
  static std::int64_t _tempoDaPasta(const std::string& nome, const std::map<std::string, std::int64_t>& oposto);
  // Every conversation of the list account in the database with that project,
  // not only the loaded page.
  base::Tarefa<std::vector<Conversation>> _conversasDaPastaNoBanco(std::string nome);
  // The open conversation's record when it is this one (it may hold changes
  // not yet stored), else the stored one; none when it does not exist.
  base::Tarefa<std::optional<Conversation>> _abertaOuGuardada(std::string id);

  // Asked of every long list grouped on a worker while `obra` lives.
  void aoAgrupar(std::weak_ptr<ObraAoAgrupar> obra);

  // Of a longer page, the rows read and shown before the rest is read.
  static constexpr int kPrimeiraParte = 100;
  static constexpr int kParteDoResto = 1000;
  // How long after a publication the open folders are completed: longer
  // than a frame, so the list just published is drawn first. Each folder
  // completed publishes the list again, and one landing before that frame
  // held it back.
  static constexpr std::chrono::milliseconds kEsperaParaCompletar{20};

private:
  enum class Completar { nao, sim };
  void _publicar(std::vector<Conversation> lista, std::map<std::string, std::int64_t> contagem,
                 std::set<std::string> projetos, const std::string& consulta,
                 const std::optional<FiltroDaLista>& filtro, Completar completar = Completar::sim,
                 std::optional<std::vector<LinhaDaLista>> agrupadas = std::nullopt);
  EntradasDoAgrupamento _entradasDoAgrupamento() const;
  base::Tarefa<void> _lerORestante(std::int64_t bilhete, FiltroDeConversas f, int n, std::vector<Conversation> lista);

  // Work the list starts without waiting for (completion, workspace sync).
  base::EscopoDeTarefas escopoDaLista_;
  std::string buscaPublicada_;
  // Set by `search` for the refresh it starts: only the words changed.
  bool soAsPalavras_ = false;
  std::vector<std::weak_ptr<ObraAoAgrupar>> obrasAoAgrupar_;
  // The account whose folders `projetosComConversas` holds, once read.
  std::optional<std::string> projetosDaConta_;
};

// The family inside the one state, for callers that include only this header.
ListaDeConversas& listaDeConversas(AppState& estado);
const ListaDeConversas& listaDeConversas(const AppState& estado);

} // namespace zerezi
