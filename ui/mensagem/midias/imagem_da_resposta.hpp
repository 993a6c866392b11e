#pragma once
// An image named by an answer's Markdown. A web image waits behind a
// placeholder naming its host until the person asks for it; a local one is
// drawn only from the application's own folders.
#include <string>
#include <vector>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

GtkWidget* ImagemDaResposta(const std::string& fonte, const std::string& textoAlternativo);
// The same with the folders a local source may lie in (tests pass their own).
GtkWidget* ImagemDaResposta(const std::string& fonte, const std::string& textoAlternativo,
                            const std::vector<std::string>& pastasPermitidas);

} // namespace zerezi
