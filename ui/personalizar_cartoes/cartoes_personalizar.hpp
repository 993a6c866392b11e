#pragma once
// The cards, the grid and the section titles of the customisation pages,
// which the skills hub lays out its entries with too.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

struct CartaoPersonalizar {
  std::string icone; // icon name
  std::string titulo;
  std::string texto; // one line; hidden when empty
  std::string id;    // the icon's colour is derived from it
  GtkWidget* acao = nullptr; // shown at the card's end
  std::function<void()> aoTocar;
  bool apagado = false; // greys the icon and the title
  std::string estado;   // read by accessibility after the title
  std::string nomeDoWidget; // given to the card's button (the part a tap opens)
};
// The tile colour of a seed (0xRRGGBB), the same on every page.
std::uint32_t corDoIconePersonalizar(const std::string& semente);
GtkWidget* criarCartaoPersonalizar(CartaoPersonalizar cartao);
// Two per row from 640 pixels of width, else one. A hidden card leaves no
// hole: the shown ones close up in their order.
GtkWidget* GradePersonalizar(std::vector<GtkWidget*> cartoes);
// The title, " · " and the count; `compacto`: a small pill.
GtkWidget* TituloSecaoPersonalizar(const std::string& titulo, int contagem, bool compacto = false);

} // namespace zerezi
