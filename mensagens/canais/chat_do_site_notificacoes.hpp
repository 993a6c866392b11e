#pragma once
// When the service tells this person about one website chat's conversations.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "mensagens/estado/mensagens_api.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi::chat_do_site {

// What the main window passes when it opens the dialog for the messages
// window: the dialog runs in that window's session and closes itself once
// the window no longer wants it.
struct OpcoesDasNotificacoes {
  // Every request runs in it; the dialog is valid only while it is current.
  std::optional<SessaoDeMensagens> sessao;
  // Each notification makes the dialog check its validity again.
  std::shared_ptr<base::Ouvivel> custodia;
  // Whether the caller still wants the dialog.
  std::function<bool()> aindaValido;
  // Called once, as soon as the dialog shows, when it is valid then.
  std::function<void()> aoAbrir;
};

// The personal notification settings dialog of the chat `siteId`; completes
// when it closes, or at once when it cannot open (the failure as a notice).
base::Tarefa<void> abrirNotificacoesDoChatSite(GtkWidget* contexto, std::string siteId);
base::Tarefa<void> abrirNotificacoesDoChatSite(GtkWidget* contexto, std::string siteId,
                                               OpcoesDasNotificacoes opcoes);

} // namespace zerezi::chat_do_site
