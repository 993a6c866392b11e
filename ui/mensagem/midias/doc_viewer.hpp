#pragma once
// The page that shows what the AI received from an attached document: its
// extracted text, or why the AI only sees the file's name.
#include <functional>

#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class ContentPart;

// The page itself ("visualizador-doc"); `aoFechar` runs from its back button.
GtkWidget* criarVisualizadorDoc(const ContentPart& parte, std::function<void()> aoFechar);
// A document's chip in a message: its name; a click opens the viewer.
GtkWidget* FichaDoc(const ContentPart& parte);
// Pushes the page onto the root navigator; completes when it is closed.
base::Tarefa<void> abrirDocumento(GtkWidget* contexto, ContentPart parte);

} // namespace zerezi
