#pragma once
// The read-only file viewer of a conversation: one tab per file handed to
// it (images, PDF pages, office documents through their readers, Markdown
// drawn as the chat draws it, text),
// the selected one shown.
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

// The viewer ("visualizador-arquivo") follows the conversation's tabs while
// it lives; private copies of remote files go when their tab closes or the
// viewer does.
GtkWidget* VisualizadorArquivo(AppState& estado, const std::string& conversaId);

namespace visualizador_arquivo {
enum class TipoDeVisualizacao { imagem, pdf, documento, markdown, texto };
TipoDeVisualizacao tipoDe(const std::string& nome);
} // namespace visualizador_arquivo

} // namespace zerezi
