#pragma once
// The screen of one inbox conversation: its header and actions bar, the
// banners, the message pinned on this device, the thread and the composer.
// It works only through a conversation controller, so the same view serves
// the messages page and a messages window; everything it shows and does
// belongs to the account, inbox and conversation it was opened for.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class ControleConversaMensagens;
struct ContextoConversaMensagens;
enum class ResultadoJanelaFlutuante;

struct OpcoesDaConversaView {
  // "responder" or "assumir", asked for by a notice.
  std::optional<std::string> acaoInicial;
  // Borrowed and kept alive by the caller; without one the view makes a
  // local controller for the conversation and disposes it at its end.
  ControleConversaMensagens* controle = nullptr;
  // A pane of the messages page rather than a page or window of its own.
  bool embutida = false;
  // Told at every change of the signed-in account (the application state);
  // only for the controller the view makes.
  base::Ouvivel* fonteDaConta = nullptr;
};

// The widget ("mensagens-conversa-view") owns the view. Throws the argument
// error "controle_de_outra_conversa" when the controller serves another
// conversation or nobody was signed in when it was made.
GtkWidget* ConversaMensagensView(const std::string& caixaId, const std::string& conversaId,
                                 OpcoesDaConversaView opcoes = {});

// The shared context of the view whose widget is `vista`; none for any other widget.
std::shared_ptr<ContextoConversaMensagens> contextoDaConversaView(GtkWidget* vista);

// Opens a conversation in a messages window of its own, from the widget that
// asked. Installed by the start-up; without it the header offers no window.
using AbridorDeJanelaDeMensagens =
    std::function<base::Tarefa<ResultadoJanelaFlutuante>(GtkWidget* origem, std::string conta, std::string conversa)>;
AbridorDeJanelaDeMensagens& abridorDeJanelaDeMensagens();

} // namespace zerezi
