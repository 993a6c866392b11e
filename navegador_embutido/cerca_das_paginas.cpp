// The fence of a page's own requests, inside each web process: images,
// scripts, styles, frames, fetch, XHR and media pass the rule of the
// navigations before they leave the page, and what it refuses never reaches
// the network. A site name goes on to the relay, which resolves it once and
// tests the very address it connects to; an IP address only to the page's
// own server, which the navigation fence admitted. WebSockets never come
// here: the relay holds them to the same rule.
#include <webkit2/webkit-web-extension.h>

#include <string>

#include "core/ferramentas/navegacao/regra_do_navegador.hpp"
#include "navegador_embutido/versao_do_navegador.h"

namespace {

using zerezi::JuizoDoEndereco;

// Set when the plug-in that started this process is the one this fence was
// built with; until then every request is refused.
bool ativa = false;

bool mesmoServidor(const JuizoDoEndereco& pedido, const char* pagina) {
  if (!pagina) return false;
  const JuizoDoEndereco p = zerezi::julgarEndereco(pagina);
  return p.passo == JuizoDoEndereco::Passo::literal && p.esquema == pedido.esquema && p.host == pedido.host &&
         p.porta == pedido.porta;
}

bool recusar(const char* uri, const char* pagina) {
  if (!ativa || !uri) return true;
  std::string endereco = uri;
  // A socket's handshake is an HTTP request like any other.
  if (g_str_has_prefix(uri, "ws://"))
    endereco = "http://" + endereco.substr(5);
  else if (g_str_has_prefix(uri, "wss://"))
    endereco = "https://" + endereco.substr(6);
  const JuizoDoEndereco j = zerezi::julgarEndereco(endereco);
  switch (j.passo) {
  case JuizoDoEndereco::Passo::admitir:
  case JuizoDoEndereco::Passo::resolver: return false;
  case JuizoDoEndereco::Passo::literal: return !mesmoServidor(j, pagina);
  case JuizoDoEndereco::Passo::recusar: break;
  }
  return true;
}

gboolean aoPedir(WebKitWebPage* pagina, WebKitURIRequest* pedido, WebKitURIResponse*, gpointer) {
  return recusar(webkit_uri_request_get_uri(pedido), webkit_web_page_get_uri(pagina)) ? TRUE : FALSE;
}

void aoCriarPagina(WebKitWebExtension*, WebKitWebPage* pagina, gpointer) {
  g_signal_connect(pagina, "send-request", G_CALLBACK(aoPedir), nullptr);
}

} // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(WebKitWebExtension* extensao,
                                                                               GVariant* dados) {
  ativa = dados && g_variant_is_of_type(dados, G_VARIANT_TYPE_INT32) &&
          g_variant_get_int32(dados) == ZEREZI_NAVEGADOR_VERSAO;
  g_signal_connect(extensao, "page-created", G_CALLBACK(aoCriarPagina), nullptr);
}
