#pragma once
// The message list of a chat: one stable item per visible message (turn
// divider, day separator, the message view), made only near the viewport
// and from the end backwards as the person scrolls up, following the end
// while the live answer grows unless the person scrolled away.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/chat/cartoes/cartoes_da_resposta.hpp"
#include "ui/mensagem/mensagem_viva.hpp"

typedef struct _GtkWidget GtkWidget;
typedef struct _GtkAdjustment GtkAdjustment;

namespace zerezi {

class AppState;
class Message;

class ListaDeMensagens {
public:
  // Items made at first, and added each time the top comes near. The first
  // build stops sooner once its messages hold about a screen of text, so the
  // first frame lays out only what it draws.
  static constexpr std::size_t kLoteInicial = 12;
  static constexpr std::size_t kLote = 10;
  static constexpr std::size_t kTextoDoPrimeiroQuadro = 3000;
  static constexpr std::size_t kMinimoDoPrimeiroQuadro = 2;
  // A scroll that ends this close to the end follows it again.
  static constexpr int kDistanciaParaSeguir = 120;

  struct Fonte {
    // The visible messages in order, read when the list needs them; the
    // pointers are used before the call returns to the main loop.
    std::function<std::vector<const Message*>()> visiveis;
    // The message the conversation streams now.
    std::function<std::optional<std::string>()> transmitindoId;
    std::function<bool()> compartilhada;
    std::function<void(const Message&, const std::string&)> aoAgir;
  };

  // The widget ("area-de-mensagens") owns the object: reach it through de().
  static ListaDeMensagens* criar(AppState& estado, Fonte fonte);
  static ListaDeMensagens* de(GtkWidget* widget);
  ~ListaDeMensagens();
  ListaDeMensagens(const ListaDeMensagens&) = delete;
  ListaDeMensagens& operator=(const ListaDeMensagens&) = delete;

  GtkWidget* widget() const { return raiz_; }
  GtkWidget* rolagem() const { return rolagem_; }
  // A round button of at most 40 pixels in the floating column at the bottom
  // right, under the scroll-down button; the messages leave that lane free.
  void adicionarBotaoFlutuante(GtkWidget* botao);

  // Brings the items up to date with the source; only what changed is redrawn.
  void atualizar();
  // Drops every item (another conversation opened).
  void recomecar();

  bool seguindo() const { return seguindo_; }
  void seguir();
  // To the end, animated over 220 ms or at once.
  void irParaOFim(bool animar = true);

  // Figures for tests and the benchmark.
  std::size_t itensFeitos() const { return ordem_.size(); }
  std::size_t vistasVivas() const;
  std::size_t inicio() const { return inicio_; }
  // The item of `id` was last handed to its view as the live answer.
  bool desenhadaAoVivo(const std::string& id) const {
    auto it = itens_.find(id);
    return it != itens_.end() && it->second.transmitindo;
  }
  const EstadoVisualMonotonicoDaConversa& estadoVisual() const { return estadoVisual_; }

private:
  struct Item {
    MensagemViva* viva = nullptr;
    cartoes::MensagemMemo memo;
    bool transmitindo = false;
  };

  ListaDeMensagens(AppState& estado, Fonte fonte);
  void montar();
  void reconciliar(const std::vector<const Message*>& visiveis, std::optional<std::size_t> novoInicio = std::nullopt);
  void conferirItens();
  void aparar();
  void agendarConferencia();
  void anotarAncora();
  void aoAlocar();
  void aoRolar();
  void aoFimDaRolagem();
  void mostrarBotao();
  void moverPara(double valor);
  double maximo() const;

  AppState& estado_;
  Fonte fonte_;
  EstadoVisualMonotonicoDaConversa estadoVisual_;
  GtkWidget* raiz_ = nullptr;
  GtkWidget* rolagem_ = nullptr;
  GtkWidget* caixa_ = nullptr;
  GtkWidget* botaoFim_ = nullptr;
  GtkWidget* botoesFlutuantes_ = nullptr;
  GtkAdjustment* ajuste_ = nullptr;
  std::unordered_map<std::string, Item> itens_;
  std::vector<std::string> ordem_; // ids of the items, in place order
  std::size_t inicio_ = 0;
  std::size_t quantidade_ = 0;
  bool seguindo_ = true;
  bool movendo_ = false;
  double ultimoValor_ = 0;
  // The first item in view and its offset from the top, kept while not
  // following; inside it, the first widget in view and its offset, so that
  // content made above it inside the same message (a long answer drawn in
  // steps) leaves it in place too.
  std::string ancora_;
  int deslocamentoDaAncora_ = 0;
  GtkWidget* ancoraFina_ = nullptr; // weak
  int deslocamentoFino_ = 0;
  void limparAncora();
  unsigned conferencia_ = 0;
  unsigned fimDaRolagem_ = 0;
  unsigned extensao_ = 0;
  unsigned animacao_ = 0;
  double animacaoDe_ = 0;
  std::int64_t animacaoInicio_ = 0;
  std::shared_ptr<int> vida_ = std::make_shared<int>(0);
};

} // namespace zerezi
