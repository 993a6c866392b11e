#pragma once
// What the header, the actions bar and the chips row share: following the
// controller while their widget lives, and a refresh the view can ask for.
#include <functional>
#include <memory>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

struct ContextoConversaMensagens;

namespace partes_da_conversa {

// Runs `mudou` at every change of the context's controller while `w` lives.
void seguirControle(GtkWidget* w, const std::shared_ptr<ContextoConversaMensagens>& c, std::function<void()> mudou);
// A flag that turns false when `w` is destroyed.
std::shared_ptr<bool> vidaDe(GtkWidget* w);
// Keeps `refresco` on `w` for refrescar().
void guardarRefresco(GtkWidget* w, std::function<void()> refresco);
void refrescar(GtkWidget* w);

} // namespace partes_da_conversa
} // namespace zerezi
