#pragma once
// The preview window comes from a plug-in opened at run time; when it cannot
// be opened, the host answers the preview channel itself as unavailable.
#include <string>

typedef struct _GtkWidget GtkWidget;
typedef struct _GtkWindow GtkWindow;

// Opens lib/libzerezi_previa_linux.so beside the running executable, once per
// process, and registers it on `vista` for `janela`; or the fallback.
void carregar_previa_ou_alternativa(GtkWidget* vista, GtkWindow* janela);

// The same with the plug-in taken from lib/ under `pastaDoExecutavel`.
void carregar_previa_ou_alternativa(GtkWidget* vista, GtkWindow* janela, const std::string& pastaDoExecutavel);
