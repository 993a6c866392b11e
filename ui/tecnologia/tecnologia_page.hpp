#pragma once
// "Como o Zerezi funciona": this platform, the installed version, what each
// platform of the family can and cannot do, and how data, the account,
// models and integrations work. Read only.
typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

GtkWidget* TecnologiaPage(AppState& estado, bool embutida);
// The column's side margins for a window this wide: 28 from 900, else 18.
int margemDaTecnologia(int larguraDaJanela);
// Registers the page under "tecnologia".
void instalarPaginaDeTecnologia();

} // namespace zerezi
