#pragma once
// The advanced panels of the site-chat editor that have rules of their own:
// the pre-chat form, the site's login, departments and routing, webhooks and
// keys. Each fills `caixa` (the panel's content) against the editor's block.
#include <nlohmann/json.hpp>

typedef struct _GtkWidget GtkWidget;

namespace zerezi::chat_do_site {

class EditorDoChatSite;

// The pre-chat block's defaults, in their order.
nlohmann::ordered_json padraoDoPrechat();

void conteudoDoPrechat(EditorDoChatSite& e, GtkWidget* caixa);
void conteudoDoLogin(EditorDoChatSite& e, GtkWidget* caixa);
void conteudoDeSetores(EditorDoChatSite& e, GtkWidget* caixa);
void conteudoDeWebhooks(EditorDoChatSite& e, GtkWidget* caixa);

} // namespace zerezi::chat_do_site
