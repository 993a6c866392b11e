#pragma once
// What the viewer draws for one item: the video pane, the zoomable picture
// (covered while sensitive) or the file card; and its action button.
#include <functional>
#include <string>

#include "ui/biblioteca_pecas/exibicao_biblioteca.hpp"

namespace zerezi::biblioteca_ui {

struct ComoMostrarOCorpo {
  bool revelado = false;             // a sensitive picture shows plainly
  std::function<void()> revelar;     // "Ver conteúdo sensível"
  std::function<void()> abrirArquivo; // the card's open button
};

// The page of `item`, chosen as video, picture or card. A zoomable picture,
// when there is one, is kept on the result as "zerezi-imagem".
GtkWidget* corpoDoItem(AppState& estado, const ItemDaBiblioteca& item, ComoMostrarOCorpo como);

// "video-tela-cheia-<id>": the player when the file is here, else the cover
// with the download button.
GtkWidget* _VideoNaTelaCheia(AppState& estado, const ItemDaBiblioteca& item);

// 72 px wide, the icon over a one-line label.
GtkWidget* _BotaoDaTelaCheia(const std::string& id, const std::string& rotulo, const std::string& icone,
                             std::function<void()> aoTocar);

// The viewer's own shorter label of an action; `daPagina` is the page's.
std::string rotuloNaTelaCheia(AcaoImagem acao, const std::string& daPagina);

} // namespace zerezi::biblioteca_ui
