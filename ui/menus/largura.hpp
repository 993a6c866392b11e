#pragma once
// Floating content of every screen: dropdowns anchored at the element that
// opens them, centred panels, menus at the pointer that hand a right click
// outside them on to what lies under it, and context-menu triggers.
//
// A point (`Ponto`) is in the coordinates of the toplevel window of the
// widget it goes with.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/tarefa.hpp"
#include "ui/menus/posicao_do_menu.hpp"

typedef struct _GtkWidget GtkWidget;
typedef struct _GdkDevice GdkDevice;

namespace zerezi::largura {

struct OpcoesDoDropdown {
  int largura = 400;
  int alturaMax = 480;
};

// The margin kept free above and below a panel inside the window.
inline constexpr int kMargemDaJanela = 24;

// The panel's height: at most `alturaMax`, fitted between the window's top
// and bottom margins, never under a usable minimum.
int alturaDoDropdown(int alturaMax, int alturaDaJanela);

// Builds the panel's content; `fechar` closes the panel.
using Construtor = std::function<GtkWidget*(std::function<void()> fechar)>;

// Opens at once and answers the panel (a GtkPopover); `aoFechar` runs once
// when it closes or goes away.
GtkWidget* mostrarDropdown(GtkWidget* ancora, const Construtor& construtor, OpcoesDoDropdown opcoes,
                           std::function<void()> aoFechar = {});

// Completes when the panel closes.
base::Tarefa<void> abrirDropdown(GtkWidget* ancora, Construtor construtor, OpcoesDoDropdown opcoes = {});

struct OpcoesDoPainel {
  int largura = 560;
  int altura = 620;
  bool dispensavel = true; // Escape and the window's close button close it
  std::string nome;        // the panel window's name
  std::optional<std::uint32_t> corDeFundo; // 0xAARRGGBB; none: the theme's dialog colour
};

// A modal panel over the root navigator's window, at most that large inside
// its safe area. `aoFechar` runs once when it closes or goes away. Answers
// the panel window.
GtkWidget* abrirPainel(const Construtor& construtor, OpcoesDoPainel opcoes = {}, std::function<void()> aoFechar = {});

// The desktop form of a bottom sheet: a centred panel of 680 × 720.
struct OpcoesDoPainelMostrado {
  bool dispensavel = true;
  bool rolarConteudo = false; // wraps the content in a vertical scroll view
  std::string nome;
  std::optional<std::uint32_t> corDeFundo;
};
GtkWidget* mostrarPainel(const Construtor& construtor, OpcoesDoPainelMostrado opcoes = {},
                         std::function<void()> aoFechar = {});

// The awaitable forms: complete when the panel closes.
base::Tarefa<void> esperarPainel(Construtor construtor, OpcoesDoPainel opcoes = {});
base::Tarefa<void> esperarPainelMostrado(Construtor construtor, OpcoesDoPainelMostrado opcoes = {});

// Content that chooses: `escolher` closes with a value, `fechar` without.
template <typename T>
using ConstrutorDeEscolha = std::function<GtkWidget*(std::function<void(T)> escolher, std::function<void()> fechar)>;

namespace detalhe {
template <typename T>
Construtor escolhendo(ConstrutorDeEscolha<T> construtor, std::shared_ptr<std::optional<T>> escolhido) {
  return [construtor = std::move(construtor), escolhido](std::function<void()> fechar) -> GtkWidget* {
    if (!construtor) return nullptr;
    return construtor([escolhido, fechar](T v) {
      *escolhido = std::move(v);
      fechar();
    }, fechar);
  };
}
} // namespace detalhe

// The dropdown and the panel that complete with what their content chose,
// or nothing when dismissed.
template <typename T>
base::Tarefa<std::optional<T>> escolherNoDropdown(GtkWidget* ancora, ConstrutorDeEscolha<T> construtor,
                                                  OpcoesDoDropdown opcoes = {}) {
  auto escolhido = std::make_shared<std::optional<T>>();
  co_await abrirDropdown(ancora, detalhe::escolhendo<T>(std::move(construtor), escolhido), opcoes);
  co_return std::move(*escolhido);
}

template <typename T>
base::Tarefa<std::optional<T>> escolherNoPainel(ConstrutorDeEscolha<T> construtor, OpcoesDoPainel opcoes = {}) {
  auto escolhido = std::make_shared<std::optional<T>>();
  co_await esperarPainel(detalhe::escolhendo<T>(std::move(construtor), escolhido), std::move(opcoes));
  co_return std::move(*escolhido);
}

// ---- menus ----

// The open-menu registry: the entries of the menu on screen now.
class MarcaDeMenuAberto {
public:
  // Registers `filho` until it is destroyed; answers it.
  static GtkWidget* criar(GtkWidget* filho);
};
// The first registered entry still on screen, or none.
GtkWidget* contextoDoMenuAberto();
void limparMenuAberto();
// The registered entries on screen, in the coordinates of the screen.
std::vector<Retangulo> retangulosDoMenuAberto();

// Delivers a synthetic right click (press and release) at a point of the
// screen to the application's window under it, as the pointer would.
void repetirCliqueDireito(Ponto naTela, GdkDevice* dispositivo);

namespace detalhe {
struct RotaDoCliqueDireito;
// Watches the right clicks while a menu is open. Closing it with nothing
// chosen after a right click outside the menu delivers that click again
// after the next frame; going away unclosed (the awaiting task destroyed, a
// failure) only stops watching.
class GuardaDaRota {
public:
  GuardaDaRota();
  ~GuardaDaRota();
  GuardaDaRota(const GuardaDaRota&) = delete;
  GuardaDaRota& operator=(const GuardaDaRota&) = delete;
  void fechar(bool semResultado);

private:
  RotaDoCliqueDireito* rota_;
};
} // namespace detalhe

// Runs `abrir` (which opens a menu and completes with its result, nothing
// when dismissed); a right click outside the menu closes it and reaches
// whatever lies under the pointer.
template <typename T>
base::Tarefa<std::optional<T>> menuQueReabre(std::function<base::Tarefa<std::optional<T>>()> abrir) {
  detalhe::GuardaDaRota guarda;
  std::optional<T> r = co_await abrir();
  guarda.fechar(!r.has_value());
  co_return r;
}

// One entry of a flat menu at the pointer. `icone` is an icon name.
template <typename T>
struct ItemNoPonteiro {
  std::string icone;
  bool perigo = false;
  std::string rotulo;
  T valor;
};

// A widget that remembers where it was last pressed (for menus opened by a
// long press). `ler` answers that point, the widget's centre when it was
// never pressed, or the zero point when it is not on screen.
class PontoDoToque {
public:
  using Leitor = std::function<Ponto()>;
  static GtkWidget* criar(const std::function<GtkWidget*(Leitor ler)>& construtor);
};

// Opens a context menu by right click and long press (when `comGestos`; the
// child handles them itself otherwise), the Menu key or Shift+F10; the point
// is in the coordinates of the child's toplevel window.
class ComMenuDeContexto {
public:
  static GtkWidget* criar(std::function<void(Ponto)> aoAbrirMenu, GtkWidget* filho, bool comGestos = true);
};

// Marks `moldura` as a surface that frames what it holds.
void marcarComoMoldura(GtkWidget* moldura);
// True only when `embutida` and a framing surface holds `contexto`: the page
// then shows its title inline instead of a frame of its own.
bool embutidaComMoldura(GtkWidget* contexto, bool embutida);

} // namespace zerezi::largura

#include "ui/menus/menu_com_secoes.hpp"

namespace zerezi::largura {

// A flat menu at `posicao` (in the coordinates of `contexto`'s toplevel
// window); completes with the chosen item's value, or nothing.
template <typename T>
base::Tarefa<std::optional<T>> menuNoPonteiro(GtkWidget* contexto, Ponto posicao, std::vector<ItemNoPonteiro<T>> itens) {
  SecaoDoMenu<T> secao;
  for (auto& i : itens) secao.itens.push_back({.rotulo = i.rotulo, .icone = i.icone, .valor = std::move(i.valor), .perigo = i.perigo});
  std::vector<SecaoDoMenu<T>> secoes;
  secoes.push_back(std::move(secao));
  co_return co_await menuComSecoes<T>(contexto, posicao, std::move(secoes));
}

} // namespace zerezi::largura
