#pragma once
// Small pieces the screens share.
#include <functional>
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

// A button's click runs `f`, held for the button's life.
void aoClicar(GtkWidget* botao, std::function<void()> f);
// Sets a label's text only when it differs.
void definirTexto(GtkWidget* rotulo, const std::string& texto);
// Moves `filho` into the box `lugar`, filling it, keeping it alive on the way.
void mudarDeLugar(GtkWidget* filho, GtkWidget* lugar);

// An icon-only button: its tooltip is also its accessible name.
GtkWidget* botaoDeIcone(const char* icone, const char* nome, const char* dica);

} // namespace zerezi
