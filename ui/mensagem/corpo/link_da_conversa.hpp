#pragma once
// What a click on a link of an answer does, the link actions dialog, and
// the preview card shown while the pointer rests on a web link.
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

// A project file of the conversation opens in its default program; a web
// address shows the link actions; anything else a notice. Nothing happens
// once `origem` has left the screen.
void abrirLinkDaConversa(GtkWidget* origem, const std::string& destino, const std::string& conversaId,
                         const std::string& rotulo);

// "chat-file-compact": the file's name (with ":line") over its folder; a
// click opens the link as above.
GtkWidget* ChipArquivoDaConversa(const std::string& destino, const std::string& rotulo, const std::string& conversaId);

// The dialog "link-acoes": the full address, copy it or open it in the browser.
void mostrarAcoesDoLink(GtkWidget* origem, const std::string& uri, const std::string& rotulo = "");

// The card of a web link's preview (300 wide), named "link-previa-carregando"
// until its fetch ends, then "link-previa-rica" or "link-previa-simples".
GtkWidget* CartaoPreviaDeLink(const std::string& uri, const std::string& rotulo);

// The floating preview over `ancora` (a widget, the area in its
// coordinates): shown 350 ms after the call, hidden after 8 s, on the next
// schedule or on `esconderPreviaDoLink`. Only addresses that may be sent
// to the account service are ever looked up; others show the simple card.
void agendarPreviaDoLink(GtkWidget* ancora, int x, int y, int largura, int altura, const std::string& uri,
                         const std::string& rotulo);
void esconderPreviaDoLink(GtkWidget* ancora);

} // namespace zerezi
