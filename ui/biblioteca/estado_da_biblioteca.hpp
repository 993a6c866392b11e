#pragma once
// The library page's state: loaded entries, selection, filters, period,
// storage usage and the account scope they belong to. Owned by the page's
// root widget through a shared pointer; `raiz` is null once the page is
// gone. Work that may outlive the page (actions run from the viewer or a
// menu) holds it weakly and checks `vigente` after every wait.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "data/registros/item_da_biblioteca.hpp"
#include "ui/biblioteca_pecas/exibicao_biblioteca.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

namespace biblioteca_ui {

inline constexpr int kLinhasPorLeitura = 24;
inline constexpr int kLeiturasPorCarga = 8;

// Period bounds in ms since the epoch: start inclusive, end exclusive.
struct LimitesDoPeriodo {
  std::optional<std::int64_t> inicio;
  std::optional<std::int64_t> fim;
};
// Local midnight of the day holding `ms`.
std::int64_t _inicioDoDia(std::int64_t ms);
// The bounds of a fixed period at `agoraMs` (`personalizado` gives none).
LimitesDoPeriodo limitesDoPeriodo(PeriodoBiblioteca periodo, std::int64_t agoraMs);
std::string rotuloDoPeriodo(PeriodoBiblioteca periodo); // for the menu, translated
// The database's role filter for an origin.
FiltroBiblioteca filtroDoBanco(OrigemDoFiltro origem);
// "· 30+ itens": the subtitle's tail for `n` loaded entries (empty for none).
std::string contagemDoSubtitulo(std::size_t n, bool temMais);

// A link may leave the app only as a web address.
bool enderecoDaWeb(const std::string& endereco);

// What one load read: entries in order, the row offset reached, more rows.
struct ResultadoDaBusca {
  std::vector<ItemDaBiblioteca> itens;
  int offset = 0;
  bool temMais = false;
};

struct VistaDaBiblioteca;

class EstadoDaBiblioteca : public std::enable_shared_from_this<EstadoDaBiblioteca> {
public:
  EstadoDaBiblioteca(AppState& estado, std::optional<std::string> conversaId, bool embutida);
  ~EstadoDaBiblioteca();
  EstadoDaBiblioteca(const EstadoDaBiblioteca&) = delete;
  EstadoDaBiblioteca& operator=(const EstadoDaBiblioteca&) = delete;

  AppState& app;
  std::optional<std::string> conversaId; // present and not blank: bound to it
  bool embutida = false;
  GtkWidget* raiz = nullptr;
  bool vinculada() const;

  std::vector<ItemDaBiblioteca> itens;
  std::set<std::string> selecionados;
  FiltroDaBiblioteca filtro;
  VisualizacaoBiblioteca visualizacao = VisualizacaoBiblioteca::grade;
  PeriodoBiblioteca periodo = PeriodoBiblioteca::todas;
  bool selecionando = false;
  bool carregando = false;
  bool recargaPendente = false;
  bool temMais = false;
  std::optional<std::string> erro;
  int proximoOffset = 0;
  std::optional<std::string> conversaEscolhida;
  std::optional<std::int64_t> inicioDoPeriodo;
  std::optional<std::int64_t> fimDoPeriodo;
  nlohmann::json uso = nlohmann::json::object();
  bool armazenamentoIndisponivel = false;
  EscopoDaBiblioteca escopo;
  std::int64_t geracao = 0;
  std::string busca;

  std::unique_ptr<VistaDaBiblioteca> vista;
  // Redraws the page from the fields above (set by the page).
  std::function<void()> repintar;
  void pedirRepintura() {
    if (raiz && repintar) repintar();
  }

  // ---- loading (carga_da_biblioteca.cpp) ----
  bool vigente(std::int64_t g) const;
  base::Tarefa<ResultadoDaBusca> _buscar(int offset, std::int64_t g);
  base::Tarefa<void> _recarregar();
  base::Tarefa<void> _carregarMais();
  base::Tarefa<void> _carregar(bool doInicio);
  base::Tarefa<void> _carregarStorage();
  void recarregar();
  void carregarMais();
  void carregarStorage();
  void _aoMudarConta();
  // Type and origin taps are ignored during a load.
  void alternarTipo(TipoDoArquivo tipo);
  void escolherOrigem(OrigemDoFiltro origem);
  void escolherConversa(std::optional<std::string> id);
  void adotarPeriodo(PeriodoBiblioteca p, LimitesDoPeriodo limites);
  // The entries the search lets through, in load order.
  std::vector<ItemDaBiblioteca> _visiveis() const;

  // ---- selection (acoes_da_biblioteca.cpp) ----
  void _comecarSelecao(const std::string& id);
  void _alternarSelecao(const std::string& id);
  void _encerrarSelecao();
  void _selecionarTudoCarregado();
  void alternarModoDeSelecao();
  std::vector<ItemDaBiblioteca> selecionadasCarregadas() const;

  base::EscopoDeTarefas escopoDasTarefas;

private:
  std::uint64_t ouvinte_ = 0;
};

// ---- the actions (acoes_da_biblioteca.cpp) ----
using Fraca = std::weak_ptr<EstadoDaBiblioteca>;
std::vector<AcaoImagem> _acoesDe(const ItemDaBiblioteca& item);
RotuloComIcone _rotuloDaAcao(AcaoImagem acao);
base::Tarefa<bool> _executarAcao(Fraca pagina, AcaoImagem acao, ItemDaBiblioteca item);
base::Tarefa<void> _abrirArquivo(Fraca pagina, ItemDaBiblioteca item);
base::Tarefa<bool> _excluir(Fraca pagina, std::vector<ItemDaBiblioteca> itens);
base::Tarefa<void> _alterarNuvem(Fraca pagina, ItemDaBiblioteca item, bool paraANuvem);
base::Tarefa<void> _baixarSelecionadas(Fraca pagina);
void _tocar(Fraca pagina, const ItemDaBiblioteca& item);
void _abrir(Fraca pagina, const ItemDaBiblioteca& item);
base::Tarefa<void> _abrirMenuNoPonto(Fraca pagina, ItemDaBiblioteca item, int x, int y);

// The page's state from its root widget, or null.
EstadoDaBiblioteca* estadoDaBiblioteca(GtkWidget* pagina);

// A file page for an entry that is not a link; start-up may install the
// project panel's file viewer. The default shows the file in the media
// gallery over the window.
using AbrirPaginaDoArquivo =
    std::function<base::Tarefa<void>(AppState& estado, GtkWidget* contexto, ItemDaBiblioteca item)>;
AbrirPaginaDoArquivo& abrirPaginaDoArquivo();

} // namespace biblioteca_ui
} // namespace zerezi
