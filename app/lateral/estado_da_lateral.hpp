#pragma once
// The conversation sidebar's state as a list model over the application
// state: the selected tab, per-group limits, the archived section and the
// memos that keep the rows from being recomputed on every notification. No
// display needed; the sidebar's widgets draw what it gives.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "app/lateral/linhas_da_lateral.hpp"
#include "base/tarefa.hpp"
#include "core/tarefas/status_na_lista.hpp"
#include "data/preferencias/store.hpp"

namespace zerezi {

class AppState;
struct FiltroDaLista;
struct Projeto;

namespace lateral {

using zerezi::ResumoDaPasta;
using zerezi::StatusNaLista;

// One-entry memo: the stored result while the key is unchanged.
template <typename T, typename Chave>
class ProjecaoDaLista {
public:
  template <typename F>
  const T& obter(const Chave& chave, F&& calcular) {
    if (!lista_ || !(chave_ == chave)) {
      lista_ = calcular();
      chave_ = chave;
      ++versao_;
    }
    return *lista_;
  }
  // A result worked out elsewhere for that key.
  void adotar(const Chave& chave, T lista) {
    if (lista_ && chave_ == chave) return;
    lista_ = std::move(lista);
    chave_ = chave;
    ++versao_;
  }
  void invalidar() { lista_.reset(); }
  bool cheia() const { return lista_.has_value(); }
  // Raised at every computation.
  std::uint64_t versao() const { return versao_; }

private:
  std::uint64_t versao_ = 0;
  Chave chave_{};
  std::optional<T> lista_;
};

// A fingerprint of what the grouped list shows, to tell a changed list.
std::uint64_t impressaoDaLista(const std::vector<LinhaDaLista>& grupos);

class EstadoDaLateral {
public:
  explicit EstadoDaLateral(AppState& estado);
  ~EstadoDaLateral();
  EstadoDaLateral(const EstadoDaLateral&) = delete;
  EstadoDaLateral& operator=(const EstadoDaLateral&) = delete;

  // ---- tabs ----
  const std::vector<Aba>& abasDaLista(); // labels translated
  bool temAbas() const;
  int indiceDaAba();
  int tipoDaAbaAtual();
  std::optional<FiltroDaLista> filtroDaAba();
  // Ignored outside the tabs; else selects it and filters the list.
  base::Tarefa<void> irParaAba(int indice);
  // Keeps the tab in step with the open conversation; gives the filter to
  // hand to the list once the frame is drawn.
  std::optional<FiltroDaLista> seguirConversa();
  int tipoDaConversa(const Conversation& c);
  const std::set<std::string>& remotos();
  const std::vector<std::string>& locais();
  void selecionarChats() { tipoDaAba_ = kAbaChats; }

  // ---- rows ----
  const std::vector<ItemDaLateral>& linhasParaMostrar();
  // Changes whenever the rows were worked out again.
  std::uint64_t versaoDasLinhas() const { return versaoDaMescla_; }
  // What the rows draw besides the rows themselves (selection, statuses,
  // connections, the minute of the relative times); equal: nothing to redraw.
  std::string contextoDoDesenho() const;
  std::int64_t quantosArquivados();
  // The "load more" button ends the list.
  bool temCarregarMais();
  // A group's "more" button.
  base::Tarefa<void> maisDaPasta(std::string chave);
  // A folder dragged onto another.
  base::Tarefa<void> reordenarPastas(std::string arrastada, std::string alvo);
  // A value of the grouping menu other than the archived page.
  base::Tarefa<void> escolherOrganizacao(std::string valor);
  std::int64_t atividadeDe(const Conversation& c) const;
  bool desteAparelho(const Projeto& p) const;

  // ---- statuses ----
  // Recomputes the row statuses and the folder summaries.
  void lerStatus();
  StatusNaLista statusDe(const std::string& conversaId) const;
  ResumoDaPasta resumoDe(const std::string& pasta) const;

  // Projects changed: the rows and tabs are worked out again.
  void projetosMudaram();

  std::string busca;
  bool buscaAberta = false;
  bool mostrarArquivados = false;
  bool arquivadosRecolhidos = false;
  std::map<std::string, bool> sessoesDaNuvem;
  std::set<std::string> reconectando;
  int tipoDaAba() const { return tipoDaAba_; }
  int geracao() const { return geracao_; }

private:
  using ChaveDasAbas = std::tuple<std::map<std::string, std::int64_t>, std::vector<std::string>, std::int64_t,
                                  std::string, std::int64_t>;
  using ChaveDasLinhas =
      std::tuple<std::uint64_t, std::size_t, int, int, bool, bool, std::string, std::string,
                 RetratoDoCatalogoDeProjetos, std::map<std::string, std::int64_t>, std::string, std::int64_t>;
  const AbasCalculadas& calculadas();
  ChaveDasLinhas chaveDasLinhas(std::uint64_t impressao, std::size_t linhas, int tipo,
                                const std::map<std::string, std::int64_t>& contagem) const;
  std::int64_t quantosArquivados(const std::map<std::string, std::int64_t>& contagem);
  bool guardada(const std::string& nome) const;
  // What the rows read besides the list, the folders and the pinned count.
  EntradasDasLinhas entradasDasLinhas(int tipo, bool abas, const std::map<std::string, std::int64_t>& contagem);
  class ObraDasLinhas;
  friend class ObraDasLinhas;
  struct LinhasProntas {
    ChaveDasLinhas chave;
    std::vector<ItemDaLateral> linhas;
  };

  AppState& estado_;
  int tipoDaAba_ = kAbaChats;
  int geracao_ = 0;
  std::int64_t versaoDosProjetos_ = 0;
  std::string ultimaConversa_;
  std::string ultimoEstilo_;
  std::map<std::string, int> limites_;
  ProjecaoDaLista<AbasCalculadas, ChaveDasAbas> abas_;
  ProjecaoDaLista<std::vector<ItemDaLateral>, ChaveDasLinhas> linhas_;
  // The rows with the team's shared rooms merged in, keyed by the rows'
  // version, the rooms and the search.
  ProjecaoDaLista<std::vector<ItemDaLateral>, std::tuple<std::uint64_t, std::string>> mescladas_;
  std::tuple<std::uint64_t, std::string> chaveDaMescla_;
  std::uint64_t versaoDaMescla_ = 0;
  // The rows of a long list worked out where it was grouped, taken up when
  // asked for under the same key.
  std::optional<LinhasProntas> prontas_;
  std::shared_ptr<ObraDasLinhas> obra_;
  std::map<std::string, StatusNaLista> status_;
  std::map<std::string, ResumoDaPasta> resumos_;
};

} // namespace lateral
} // namespace zerezi
