#pragma once
// The top of the account's small pages: a back button and the title as a
// page of its own, a plain heading inside the settings' content pane.
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi::conta_extra {

// `titulo` already translated. The back button pops the navigator the
// header stands in.
GtkWidget* cabecalho(const std::string& titulo, bool embutida);

// A wrapped, left-aligned label named `nome`; muted when `apagado`.
GtkWidget* rotulo(const char* nome, const std::string& texto, bool apagado = false);

// A page: `cabecalho` above `corpo`, which scrolls.
GtkWidget* pagina(const char* nome, GtkWidget* cabecalho, GtkWidget* corpo);

} // namespace zerezi::conta_extra
