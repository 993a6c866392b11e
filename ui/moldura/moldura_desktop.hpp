#pragma once
// The application's own window frame: a title bar with back, new chat,
// settings, report and about around the pages of the main window.
#include <functional>
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class PilhaDePaginas;

struct AcoesDaMoldura {
  std::function<void()> novoChat;
  std::function<void()> voltar;
  std::function<void()> ajustes;
  std::function<void()> relatarProblema; // no button without it
  std::function<void()> sobre;
};

// The frame around `conteudo`; a floating widget named "moldura_desktop".
GtkWidget* MolduraDesktopZerezi(GtkWidget* conteudo, const std::string& versao, AcoesDaMoldura acoes);

// Makes the frame's back button follow the navigator's pages (its back is
// possible when the navigator or the layout area can go back).
void NavegacaoDaBarraDesktop(GtkWidget* moldura, PilhaDePaginas& navegador);

// Safe-area wrapper around a page (no insets on the desktop).
GtkWidget* AreaSeguraDoTablet(GtkWidget* pagina);

} // namespace zerezi
