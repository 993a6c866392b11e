#pragma once
// Downloads of the in-app browser: each one asked about, naming the file and
// the site, and saved in the Downloads folder under a name not yet taken.
#include <functional>
#include <string>

#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

// Whether to save `nome` from `site` into `pasta`: true for "Salvar". The
// dialog by default; tests replace it.
using PerguntaDoDownload =
    std::function<base::Tarefa<bool>(GtkWidget* perto, std::string nome, std::string site, std::string pasta)>;
PerguntaDoDownload& perguntaDoDownload();

// The desktop's Downloads folder, else the home folder.
std::string pastaDosDownloads();

// Where a download suggesting `sugerido` goes in `pasta`: the suggestion's
// last segment, without control characters or a leading dot, numbered
// ("nome (2).ext") while the name is taken.
std::string destinoDoDownload(const std::string& pasta, const std::string& sugerido);

} // namespace zerezi
