#pragma once
// The conversation sidebar: a header with search and organising buttons,
// "Novo chat", the search field, the tabs and the list of the sidebar's list
// model. Rows are kept and updated in place on every change; of a long list
// only the rows up to a little past the viewport are made, more as the person
// scrolls down, and rows left over wait hidden to be drawn again. Conversation rows are drag sources carrying the conversation
// id as text; folder headers take them, and are dragged to reorder folders.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/lateral/linhas_da_lateral.hpp"
#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;
typedef struct _GtkAdjustment GtkAdjustment;

namespace zerezi {

class AppState;
enum class ContextoVisual;
struct AcoesDosItens;
namespace lateral {
class EstadoDaLateral;
}

struct OpcoesDaLateral {
  // A choice was made in the list (a conversation, a new chat).
  std::function<void()> aoEscolher;
  // Hides the fixed panel; none: no hide button.
  std::function<void()> aoOcultar;
  // True: the fixed panel beside the rail; false: the drawer of a narrow
  // window, which shows the account panel at its foot.
  bool fixa = true;
};

class BarraLateral {
public:
  static constexpr std::size_t kLote = 50;
  // Rows kept as widgets at most, around the viewport: every frame lays out
  // all of them, so no more than two batches.
  static constexpr std::size_t kMaxFeitas = 2 * kLote;
  // Hidden spare rows kept at the end of the list at most.
  static constexpr std::size_t kMaxReserva = kMaxFeitas;
  // Rows made at a time while scrolling, so no frame waits for a whole batch.
  static constexpr std::size_t kPasso = 4;
  // Rows moved one by one to put the list in order at most; more, and it is sorted whole.
  static constexpr std::size_t kMaxMovidas = kMaxFeitas;
  static constexpr unsigned kConferirPastasSeg = 60;

  // A floating widget that owns this object; it follows `estado` while it
  // lives, so `estado` must outlive it.
  static GtkWidget* criar(AppState& estado, OpcoesDaLateral opcoes = {});
  static BarraLateral* de(GtkWidget* widget);

  ~BarraLateral();
  BarraLateral(const BarraLateral&) = delete;
  BarraLateral& operator=(const BarraLateral&) = delete;

  void atualizar();
  // The chat page moves the one sidebar between its panel and its drawer.
  void definirFixa(bool fixa);
  // What a dragged row carries: the conversation id of a conversation row,
  // nothing for a group heading.
  static std::string idArrastado(const std::string& chave);
  // The model row a shown row of the list stands for ("conversa:<id>",
  // "grupo:<group>", "mais-da-pasta:<group>", "carregar_mais", ...), or
  // nothing for a spare; and the shown row of one.
  static std::string chaveNaLista(GtkWidget* linha);
  static GtkWidget* linhaNaLista(GtkWidget* lista, const std::string& chave);
  // Nothing left to make for the current scroll position.
  bool emDia() const { return idle_ == 0 && tique_ == 0; }
  GtkWidget* lista() const { return lista_; }
  // Rows of the list model (and the "load more" row); rows before
  // `primeiraFeita` and from `linhasFeitas` on exist as no widget.
  std::size_t linhasNoEstado() const { return total_; }
  std::size_t linhasFeitas() const { return pos_; }
  std::size_t primeiraFeita() const { return inicio_; }
  lateral::EstadoDaLateral& modelo() { return *modelo_; }

private:
  BarraLateral(AppState& estado, OpcoesDaLateral opcoes);
  void montarTopo();
  // Puts rows [desde, fim) in place and drops those after `fim`.
  // Makes or updates the rows up to `fim`, stopping early after making or
  // drawing for another row `novasNoMaximo` of them; the idle pass goes on
  // from there.
  void acertarAte(std::size_t fim, std::size_t desde = 0, std::size_t novasNoMaximo = SIZE_MAX);
  // Whether a row had to be made, or drawn again for row i. `daReserva`: a
  // spare row of the same kind (`reserva_`) may be drawn again as row i.
  bool acertar(std::size_t i, bool daReserva = false);
  // Gives the row its place in the list's order; `ordenar` sorts the list
  // again when a row already in it changed place.
  void porNaOrdem(GtkWidget* linha, std::size_t i);
  void ordenar();
  // Rows made or drawn again in the first pass over [desde, fim): a screenful.
  std::size_t linhasNumaTela(std::size_t desde, std::size_t fim);
  void continuarDepoisDoQuadro();
  std::string chaveDe(std::size_t i) const;
  GtkWidget* fazerLinha(std::size_t i, const std::string& chave);
  void desenhar(GtkWidget* linha, std::size_t i);
  void aoAtivar(GtkWidget* linha);
  void aoRolar();
  static int aoOcioso(void* dado);
  void aparar();
  // Takes a row out of the list; it is destroyed in idle passes.
  void descartar(GtkWidget* linha);
  static int destruirDescartadas(void* dado);
  void destruirTodasAsDescartadas();
  void definirAcima(int altura);
  // Takes the space above from the row that has it as its header, and out of the list.
  void soltarEspaco();
  void subir();
  // The row at the top of the view, its place in the model and how far below
  // the view's top it starts.
  struct Ancora {
    std::string chave;
    std::size_t indice = 0;
    double deslocamento = 0;
  };
  std::optional<Ancora> ancoraDaVista() const;
  // Moves the rows made to where the anchor's row is in the new list and
  // gives its place there, or SIZE_MAX when it left the list.
  std::size_t seguirAncora(const Ancora& a);
  // After the list's layout: the anchor's row back where it was in the view.
  void aoAlocar();
  void atualizarTopo();
  // The assistant's context of the open conversation, for the label by the name.
  ContextoVisual contextoDoRotulo() const;
  void atualizarAbas();
  void fechar();
  void abrirMenuDeAgrupamento(GtkWidget* botao);
  base::Tarefa<void> menuDeAgrupamento(GtkWidget* botao);
  void alternarBusca();
  void depoisDoPrimeiroQuadro();
  base::Tarefa<void> olharNuvem();
  void disparar(base::Tarefa<void> tarefa, const char* nome);

  AppState& estado_;
  OpcoesDaLateral opcoes_;
  std::unique_ptr<lateral::EstadoDaLateral> modelo_;
  std::unique_ptr<AcoesDosItens> acoes_;
  GtkWidget* raiz_ = nullptr;
  GtkWidget* busca_ = nullptr;
  GtkWidget* botaoBusca_ = nullptr;
  GtkWidget* ocultar_ = nullptr;
  GtkWidget* versao_ = nullptr;
  GtkWidget* rotuloZerezi_ = nullptr;
  GtkWidget* historico_ = nullptr;
  GtkWidget* abas_ = nullptr;
  GtkWidget* acoesDaAba_ = nullptr;
  GtkWidget* rolagem_w_ = nullptr;
  GtkWidget* vazio_ = nullptr;
  GtkWidget* lista_ = nullptr;
  GtkWidget* conta_ = nullptr;
  GtkAdjustment* rolagem_ = nullptr;
  // The model's rows at the last update; rows are made from it in between.
  const std::vector<lateral::ItemDaLateral>* itens_ = nullptr;
  // The remote folders at the last update: asking the model for them builds
  // a key over every folder's count, once per row drawn.
  std::set<std::string> remotos_;
  std::size_t total_ = 0;
  std::uint64_t versaoVista_ = ~0ULL;
  std::string contextoVisto_;
  std::size_t inicio_ = 0;     // the first row made
  std::vector<int> alturas_;   // heights of rows dropped above the viewport
  int acima_ = 0;              // their total height
  std::map<std::string, int, std::less<>> alturaPorNome_; // last laid-out height of each row name
  GtkWidget* espacoAcima_ = nullptr;
  GtkWidget* donoDoEspaco_ = nullptr; // the row whose header it is, held weakly
  std::size_t pos_ = 0;        // rows made and in place
  std::size_t limite_ = kLote; // rows to make, grown by scrolling
  unsigned idle_ = 0;
  unsigned destruir_ = 0;
  std::vector<GtkWidget*> descartadas_; // referenced, out of the list
  unsigned tique_ = 0; // waits for the next frame before the next few rows
  unsigned relogio_ = 0;
  unsigned primeiroQuadro_ = 0;
  unsigned filtroPendente_ = 0;
  bool carregarMais_ = false;
  std::string assinaturaDasAbas_;
  std::unordered_map<std::string, GtkWidget*> porChave_;
  std::unordered_set<std::string> chavesNovas_; // the rows acertarAte puts in place
  std::vector<GtkWidget*> reserva_;             // rows acertarAte may draw again for others
  std::vector<GtkWidget*> recicladas_;          // rows aparar took off the top, for the next acertarAte
  unsigned passe_ = 0;                          // acertarAte's passes, marking the rows each placed
  bool reordenar_ = false;
  std::optional<Ancora> ancora_; // to settle at the next layout

  base::Ouvivel::Id ouvinte_ = 0;
  base::Ouvivel::Id ouvinteProjetos_ = 0;
  base::Ouvivel::Id ouvinteStatus_ = 0;
  base::Ouvivel::Id ouvinteCaixa_ = 0;
  std::shared_ptr<bool> vivo_ = std::make_shared<bool>(true);
};

} // namespace zerezi
