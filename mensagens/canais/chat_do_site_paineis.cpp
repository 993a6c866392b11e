#include "mensagens/canais/chat_do_site_paineis.hpp"

#include "mensagens/canais/chat_do_site_campos.hpp"

namespace zerezi::chat_do_site {

// Placeholders until the panels land.
nlohmann::ordered_json padraoDoPrechat() { return nlohmann::ordered_json::object(); }
void conteudoDoPrechat(EditorDoChatSite&, GtkWidget*) {}
void conteudoDoLogin(EditorDoChatSite&, GtkWidget*) {}
void conteudoDeSetores(EditorDoChatSite&, GtkWidget*) {}
void conteudoDeWebhooks(EditorDoChatSite&, GtkWidget*) {}

} // namespace zerezi::chat_do_site
