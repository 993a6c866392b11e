#pragma once
// The pieces of the site-chat list: one card per chat with its embed code and
// the ways into its editor, report, notifications and preview, and the card
// of quick actions above them. They show what the page hands them and call
// back into it; none of them talks to the service.
#include <functional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi::chat_do_site {

// The chip of a chat's AI mode (a Portuguese source text): "Desligado" when
// `ativo` is exactly false, else by `modo`.
const char* rotuloDoModo(const nlohmann::json& chat);
// The sites of a chat joined by ", ", or the text for a chat without any
// (translated).
std::string sitesDoChat(const nlohmann::json& chat);

// The card "chat-site-<id>"; `editar` opens this chat's editor.
GtkWidget* CartaoDoChat(const nlohmann::json& chat, std::function<void()> editar);
// The embed code, selectable, with its copy button "chat-site-copiar".
GtkWidget* CaixaDoCodigo(const std::string& codigo);
// "chat-site-acoes": `criar` opens the editor for a new chat, `conectar`
// takes "meta" or "conexoes".
GtkWidget* AcoesRapidasDoChatSite(std::function<void()> criar, std::function<void(std::string)> conectar);

// Opens a chat's `previa_url` in the browser when it is https with a host and
// nothing before the host, else tells `contexto` the address is not valid. A
// browser that does not open says nothing.
base::Tarefa<void> abrirPreviaDoChatSite(GtkWidget* contexto, std::string url);

} // namespace zerezi::chat_do_site
