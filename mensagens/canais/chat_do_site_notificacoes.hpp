#pragma once
// When the service tells this person about one website chat's conversations.
#include <string>

#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi::chat_do_site {

// The personal notification settings dialog of the chat `siteId`; completes
// when it closes.
base::Tarefa<void> abrirNotificacoesDoChatSite(GtkWidget* contexto, std::string siteId);

} // namespace zerezi::chat_do_site
