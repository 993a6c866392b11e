#include "mensagens/canais/autorizacao_no_navegador.hpp"

#include <glib.h>

#include <exception>

#include "app/janela/abertura_de_urls.hpp"
#include "base/cancelamento.hpp"
#include "base/tarefa.hpp"

namespace zerezi::canais {

bool autorizacaoSegura(const std::string& url) {
  GUri* uri = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return false;
  const char* esquema = g_uri_get_scheme(uri);
  const char* host = g_uri_get_host(uri);
  const bool ok = esquema && g_ascii_strcasecmp(esquema, "https") == 0 && host && *host;
  g_uri_unref(uri);
  return ok;
}

base::Tarefa<AberturaDaAutorizacao> abrirAutorizacao(std::string url) {
  if (!autorizacaoSegura(url)) co_return AberturaDaAutorizacao::recusada;
  try {
    auto abrir = AberturaDeUrls::instance().abrir(url);
    co_await std::move(abrir);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    co_return AberturaDaAutorizacao::semNavegador;
  }
  co_return AberturaDaAutorizacao::aberta;
}

} // namespace zerezi::canais
