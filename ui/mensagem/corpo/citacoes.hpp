#pragma once
// Citation chips with their hover card, the compact row of an answer's
// textual bibliography, and the strip of source cards under an answer.
#include <vector>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class WebSource;

// A pill with a globe and the source's short label; resting on it shows a
// card with the label, "n/total", the title and the host; a click shows
// the link actions when the source has a safe web address.
GtkWidget* FichaDeCitacao(const WebSource& fonte, int numero, int total);

// A row of small items that wraps, `espaco` pixels apart both ways.
GtkWidget* fileiraDeFichas(const char* nome, int espaco);

// "bibliografia-textual-compacta": a globe, "Fontes da internet" and one chip per source.
GtkWidget* BibliografiaTextual(const std::vector<WebSource>& fontes);

// "fontes-cartoes-pequenos" or "fontes-cartoes-medios": a header and a
// horizontally scrolling row of one card per source.
GtkWidget* FontesDaResposta(const std::vector<WebSource>& fontes, bool pequenos);

} // namespace zerezi
