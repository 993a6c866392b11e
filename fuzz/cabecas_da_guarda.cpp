// A request head as the servers' guard gets it: the bytes as they came on
// the wire, read for credentials with white space of their own, and the
// headers libsoup parses from them, counted by name; the Origin and the
// Host judged against the loopback.
#include <libsoup/soup.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "rede/guarda_do_servidor.hpp"

using namespace zerezi::guarda;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t n) {
  const std::string_view bruto(reinterpret_cast<const char*>(dados), n);
  (void)guarda_detalhe::chaveComEspacoNoBruto(bruto);
  if (!iguais(bruto, bruto) || iguais(bruto, std::string(bruto) + "x")) std::abort();

  SoupMessageHeaders* h = soup_message_headers_new(SOUP_MESSAGE_HEADERS_REQUEST);
  char* metodo = nullptr;
  char* caminho = nullptr;
  if (soup_headers_parse_request(bruto.data(), static_cast<int>(bruto.size()), h, &metodo, &caminho, nullptr) ==
      SOUP_STATUS_OK) {
    // What the guard counts is what the server then reads, in any letter case.
    for (const char* nome : {"Host", "authorization", "ORIGIN"})
      if ((guarda_detalhe::contar(h, nome) > 0) != (soup_message_headers_get_one(h, nome) != nullptr)) std::abort();
    for (const int porta : {0, 8080}) {
      if (const char* origem = soup_message_headers_get_one(h, "Origin")) (void)origemLocal(origem, porta);
      if (const char* host = soup_message_headers_get_one(h, "Host"))
        (void)guarda_detalhe::autoridadeLocal(std::string("http://") + host, porta);
    }
  }
  g_free(metodo);
  g_free(caminho);
  soup_message_headers_unref(h);
  return 0;
}
