#pragma once
// Opening a companion: its own conversation becomes the main chat's, and
// every page or layout-area screen above the chat closes. Every surface
// that leads to a companion goes through abrirDazudir.
#include <functional>
#include <optional>
#include <string>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;
class Navegador;

namespace dazudir_page {

// Its value means nothing: listeners react to each step (the chat page
// closes the screen of its layout area).
class PedidoDeAbrir : public base::Ouvivel {
public:
  int valor() const { return valor_; }
  void incrementar() {
    ++valor_;
    notifyListeners();
  }

private:
  int valor_ = 0;
};
PedidoDeAbrir& pedidoDeAbrirDazudir();

// Catches nothing: a failed step ends the opening there and reaches the
// caller. `navegador` none: the root navigator.
base::Tarefa<void> abrirDazudir(AppState& estado, std::string dazudirId, Navegador* navegador = nullptr);

// Opens the companion for a message into its conversation: that
// conversation's id, or none when the companion went or the signed-in
// account is no longer `conta`.
base::Tarefa<std::optional<std::string>> abrirParaEnviar(AppState& estado, std::string dazudirId, std::string conta);

// Calls `f` on every change of `fonte` until `widget` is destroyed.
void ouvir(GtkWidget* widget, base::Ouvivel& fonte, std::function<void()> f);

} // namespace dazudir_page

// The transient page an opening passes through: titled "Dazudirs" over the
// companion's panel, it closes itself after its first frame.
GtkWidget* DazudirPage(AppState& estado, const std::string& dazudirId);

} // namespace zerezi
