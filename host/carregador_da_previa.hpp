#pragma once
// The preview window comes from a plug-in opened at run time; when it cannot
// be opened, the host answers the preview channel itself as unavailable.
#include <string>

typedef struct _GtkWidget GtkWidget;
typedef struct _GtkWindow GtkWindow;

// Takes the preview channel on `vista` for `janela`. Its first call opens
// lib/libzerezi_previa_linux.so beside the running executable, once per
// process, which then answers that call and every later one; or the fallback.
void carregar_previa_ou_alternativa(GtkWidget* vista, GtkWindow* janela);

// The same with the plug-in taken from lib/ under `pastaDoExecutavel`, opened
// at this window's first call.
void carregar_previa_ou_alternativa(GtkWidget* vista, GtkWindow* janela, const std::string& pastaDoExecutavel);
