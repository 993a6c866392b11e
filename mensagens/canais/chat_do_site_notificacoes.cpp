#include "mensagens/canais/chat_do_site_notificacoes.hpp"

namespace zerezi::chat_do_site {

// Placeholder until the dialog lands.
base::Tarefa<void> abrirNotificacoesDoChatSite(GtkWidget*, std::string) { co_return; }

} // namespace zerezi::chat_do_site
