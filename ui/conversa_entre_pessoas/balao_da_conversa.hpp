#pragma once
// One person-to-person bubble: its side and colour, tail, author line,
// avatar slot, the time row under the content, and the hooks that open the
// message's actions.
#include <cstdint>
#include <functional>
#include <string>

#include "ui/menus/posicao_do_menu.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

struct OpcoesDoBalaoDaConversa {
  GtkWidget* conteudo = nullptr;
  bool minha = false;         // right side, primary-container colour
  bool inicioDoBloco = true;  // tail, author line and avatar
  bool daIa = false;          // " ✦" after the name, primary colour
  bool mostrarNome = false;
  std::string nome;
  std::string idDaCor;        // the author's colour key
  // The author line's colour (0xRRGGBB) for `idDaCor`; without it a hash of the key.
  std::function<std::uint32_t(const std::string&)> corDoAutor;
  GtkWidget* foto = nullptr;  // 28 px; reserves its slot on every bubble
  GtkWidget* rodape = nullptr;
  // Long press, and the selection menu of a text inside; the point is in
  // the coordinates of the bubble's toplevel window.
  std::function<void(largura::Ponto)> abrirAcoesNoPonto;
  // The same without the point; abrirAcoesNoPonto, when given, wins.
  std::function<void()> aoSegurar;
  // Secondary-button press.
  std::function<void(largura::Ponto)> aoClicarComDireito;
};

// A part of a bubble's content (a file, say) whose right click opens its own
// menu rather than the bubble's actions.
void manterMenuProprio(GtkWidget* parte);

// The widest a bubble may be with `disponivel` pixels for its row.
int larguraMaximaDoBalao(int disponivel, bool comFoto);

// The row holding the bubble ("conversa-balao" inside it).
GtkWidget* BalaoDaConversa(OpcoesDoBalaoDaConversa opcoes);

} // namespace zerezi
