#pragma once
// The editors of the panel's fleet and engines: a scrollable dialog at most
// 560 wide with "Cancelar" and "Salvar", and its labelled fields.
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi::painel_admin::formulario {

// A dialog named `nome` over `origem`'s window; `coluna` receives the fields.
// "Salvar" answers GTK_RESPONSE_OK.
GtkWidget* dialogo(GtkWidget* origem, const char* nome, const std::string& titulo, GtkWidget** coluna);
// A one-line field named `nome`, named by its label for screen readers.
GtkWidget* linha(GtkWidget* coluna, const char* nome, const char* rotulo, const std::string& inicial,
                 bool editavel = true);
// A text area of `linhas` lines at first, growing to `maximo`.
GtkWidget* texto(GtkWidget* coluna, const char* nome, const char* rotulo, const std::string& inicial, int linhas,
                 int maximo);

} // namespace zerezi::painel_admin::formulario
