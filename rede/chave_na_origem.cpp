#include "rede/chave_na_origem.hpp"

#include <string>

#include <libsoup/soup.h>

#include "base/texto.hpp"

namespace zerezi::transporte {

namespace chave_na_origem_detalhe {

constexpr const char* kOrigemDoPedido = "zerezi-chave-origem";

// Scheme, host and port: where a redirect may take the key.
std::string origemDe(GUri* uri) {
  if (!uri || !g_uri_get_scheme(uri) || !g_uri_get_host(uri)) return {};
  const std::string esquema = base::minusculasAscii(g_uri_get_scheme(uri));
  int porta = g_uri_get_port(uri);
  if (porta <= 0) porta = esquema == "https" ? 443 : 80;
  return esquema + "://" + base::minusculasAscii(g_uri_get_host(uri)) + ":" + std::to_string(porta);
}

void aoPartir(SoupMessage* msg, gpointer) {
  const auto* primeira = static_cast<const char*>(g_object_get_data(G_OBJECT(msg), kOrigemDoPedido));
  if (primeira && origemDe(soup_message_get_uri(msg)) != primeira)
    soup_message_headers_remove(soup_message_get_request_headers(msg), "Authorization");
}

void aoEnfileirar(SoupSession*, SoupMessage* msg, gpointer) { manterChaveNaOrigem(msg); }

} // namespace chave_na_origem_detalhe

namespace cno = chave_na_origem_detalhe;

void manterChaveNaOrigem(SoupMessage* msg) {
  if (!msg || g_object_get_data(G_OBJECT(msg), cno::kOrigemDoPedido)) return;
  g_object_set_data_full(G_OBJECT(msg), cno::kOrigemDoPedido,
                         g_strdup(cno::origemDe(soup_message_get_uri(msg)).c_str()), g_free);
  g_signal_connect(msg, "starting", G_CALLBACK(cno::aoPartir), nullptr);
}

void manterChavesNaOrigem(SoupSession* sessao) {
  if (sessao) g_signal_connect(sessao, "request-queued", G_CALLBACK(cno::aoEnfileirar), nullptr);
}

} // namespace zerezi::transporte
