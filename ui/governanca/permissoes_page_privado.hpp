#pragma once
// What the permissions page and its history tab share: their style classes.
typedef struct _GtkWidget GtkWidget;

namespace zerezi::permissoes_page {

// Installs the classes once a screen exists: "permissoes-erro" (the
// theme's error colour), "permissoes-verde", "permissoes-mono",
// "permissoes-pequeno", "permissoes-quadro" (the tinted rounded box).
void instalarEstilos();
void comClasse(GtkWidget* w, const char* classe);

} // namespace zerezi::permissoes_page
