#pragma once
// The application's own title bar: back and forward, the conversation-list
// toggle, the menus, a drag area and the window buttons.
#include <functional>
#include <string>
#include <vector>

#include "base/ouvivel.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class PilhaDePaginas;

// The commands the application root gives the frame.
struct AcoesDaMoldura {
  std::function<void()> novoChat;
  std::function<void()> voltar;
  std::function<void()> ajustes;
  std::function<void()> relatarProblema; // the item is disabled without it
  std::function<void()> sobre;
};

// The link between the bar and the main chat page's side-list toggle; a newer
// registration replaces an older one.
class ComandosDaBarraDesktop : public base::Ouvivel {
public:
  static ComandosDaBarraDesktop& instance();
  void registrarLateral(const void* pagina, std::function<void()> alternar);
  // Only the registered page's withdrawal clears it.
  void retirarLateral(const void* pagina);
  void alternarLateral();
  bool temLateral() const { return static_cast<bool>(alternar_); }

private:
  ComandosDaBarraDesktop() = default;
  const void* pagina_ = nullptr;
  std::function<void()> alternar_;
};

// Counts the root navigator's pages so that the back button knows when it
// can act: plus 1 on a push, minus 1 on a pop or removal (never below 0).
class NavegacaoDaBarraDesktop : public base::Ouvivel {
public:
  static NavegacaoDaBarraDesktop& instance();
  int profundidade() const { return profundidade_; }
  // Follows `navegador` from its current pages on.
  void observar(PilhaDePaginas& navegador);
  void empilhou();
  void desempilhou();

private:
  NavegacaoDaBarraDesktop() = default;
  int profundidade_ = 0;
  std::size_t paginas_ = 0;
  PilhaDePaginas* navegador_ = nullptr;
  base::Ouvivel::Id ouvinte_ = 0;
  std::weak_ptr<void> vida_;
};

// A shortcut's text: a function key alone ("F11"), else "Ctrl+" and the key.
std::string textoDoAtalho(const std::string& tecla);

// One menu of the bar, as data.
struct ItemDaBarra {
  std::string valor;  // the item's widget is named "barra-item-<valor>"
  const char* rotulo; // Portuguese source text
  const char* icone;
  std::string tecla;  // empty: no shortcut text
  bool divisorAntes = false;
};
struct MenuDaBarra {
  std::string valor; // the label is named "barra-menu-<valor>"
  const char* rotulo;
  std::vector<ItemDaBarra> itens;
};
const std::vector<MenuDaBarra>& menusDaBarra();

// Switches the window holding `w` in or out of full screen.
void alternarTelaCheia(GtkWidget* w);

// The bar ("barra-superior-desktop"); `acoes` must outlive it.
GtkWidget* ZereziTitleBar(const AcoesDaMoldura& acoes);
// Runs the bar's menu item `valor` as if chosen ("copiar", "tela-cheia"…).
void escolherNaBarra(GtkWidget* barra, const std::string& valor);

} // namespace zerezi
