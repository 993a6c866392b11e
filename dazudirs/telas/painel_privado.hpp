#pragma once
// What the companion panel's cards share: the panel's state, its card
// layout, its status dot and the wrapper every engine call runs through.
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "dazudirs/contas_conectadas.hpp"
#include "dazudirs/telas/painel.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

struct Dazudir;

struct EstadoDoPainel {
  AppState& app;
  std::string dazudirId;
  OpcoesDoPainelDaDazudir opcoes;
  GtkWidget* raiz = nullptr;   // "dazudir-painel-raiz": hidden while the engine holds no such companion
  GtkWidget* coluna = nullptr; // the cards, rebuilt when what they show changed
  std::string mostrado;        // what the cards were built from
  // Connected Google services per account id; none while that load runs.
  // A reload puts a new entry in, so an older load that ends late is ignored.
  std::map<std::string, std::shared_ptr<std::optional<ContasConectadas>>> contas;
  // Held on the layout area while the connections screen is open there.
  std::optional<base::Ouvivel::Id> ouvinteDasTelas;
  base::EscopoDeTarefas tarefas;
  // Cleared when the panel goes: callbacks that outlive it look here first.
  std::shared_ptr<EstadoDoPainel*> eu = std::make_shared<EstadoDoPainel*>(this);

  EstadoDoPainel(AppState& a, std::string id, OpcoesDoPainelDaDazudir o)
      : app(a), dazudirId(std::move(id)), opcoes(std::move(o)) {}
  ~EstadoDoPainel();

  // Builds the cards again when the companion or what they show changed;
  // `sempre` also when it did not.
  void atualizar(bool sempre = false);
  // Runs an engine action; a failure shows the engine's save-error text in a
  // notice and goes no further.
  void acao(std::function<base::Tarefa<void>()> f, const char* oque);
  void pararDeObservarConexoes();
};

namespace painel {

// A card "dazudir-secao-" + the shown title; the add (+) button only with
// `adicionar`.
GtkWidget* cartao(const std::string& titulo, const std::vector<GtkWidget*>& filhos,
                  std::function<void()> adicionar = {});
// A 9 × 9 dot, green when lit.
GtkWidget* ponto(bool aceso);
// An icon, a title over a muted subtitle, and `fim` at the end (may be null).
GtkWidget* linha(const char* icone, const std::string& titulo, const std::string& subtitulo, GtkWidget* fim);
GtkWidget* textoMudo(const std::string& texto);
// A one-line field that takes at most `maximo` UTF-16 units: typing stops
// there and a paste goes in cut to what fits. `contador`, when given, shows
// "n/maximo".
void limitarCampo(GtkWidget* campo, std::size_t maximo, GtkWidget* contador = nullptr);

} // namespace painel

// The card "Contas conectadas" for the signed-in account.
GtkWidget* ContasConectadasCard(EstadoDoPainel& painel, const Dazudir& dazudir);

} // namespace zerezi
