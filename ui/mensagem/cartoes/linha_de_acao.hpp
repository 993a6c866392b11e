#pragma once
// The one-line report of a tool call (icon, label, media, line counts) that
// opens to its detail, coloured diff and output, and for a successful edit
// of a page file offers to test it in a browser.
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AcaoDaIa;

struct EntradasDaLinhaDeAcao {
  const AcaoDaIa* acao = nullptr; // read during the call only
  bool abertaInicial = false;
};

GtkWidget* LinhaDeAcao(const EntradasDaLinhaDeAcao& entradas);
// A new initially-open flag opens or closes the row; the same keeps the
// person's choice.
void atualizarLinhaDeAcao(GtkWidget* linha, const EntradasDaLinhaDeAcao& entradas);

} // namespace zerezi
