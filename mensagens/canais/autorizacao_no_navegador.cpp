#include "mensagens/canais/autorizacao_no_navegador.hpp"

#include <glib.h>

#include <exception>

#include "app/janela/abertura_de_urls.hpp"
#include "base/cancelamento.hpp"
#include "base/endereco_https.hpp"
#include "base/tarefa.hpp"

namespace zerezi::canais {

bool autorizacaoSegura(const std::string& url) {
  if (!base::enderecoHttpsComHost(url)) return false;
  GUri* uri = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return false;
  // Even an empty "@" before the host is refused: it only serves to disguise.
  const bool semUsuario = g_uri_get_userinfo(uri) == nullptr;
  g_uri_unref(uri);
  return semUsuario;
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
