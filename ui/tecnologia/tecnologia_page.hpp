#pragma once
// "Como o Zerezi funciona": this platform, the installed version, what each
// platform of the family can and cannot do, and how data, the account,
// models and integrations work. Read only.
typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

GtkWidget* TecnologiaPage(AppState& estado, bool embutida);
// Registers the page under "tecnologia".
void instalarPaginaDeTecnologia();

} // namespace zerezi
