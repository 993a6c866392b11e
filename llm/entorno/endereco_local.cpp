#include "llm/entorno/endereco_local.hpp"

#include <gio/gio.h>

#include "base/texto.hpp"

namespace zerezi {

std::string hostDoEndereco(std::string_view endereco) {
  std::string texto = base::minusculasAscii(base::aparar(std::string(endereco)));
  if (texto.empty()) return {};
  if (texto.find("://") == std::string::npos) texto = "http://" + texto;
  GUri* uri = g_uri_parse(texto.c_str(), G_URI_FLAGS_NON_DNS, nullptr);
  if (!uri) return {};
  const char* h = g_uri_get_host(uri);
  std::string host = h ? h : "";
  g_uri_unref(uri);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  return base::minusculasAscii(host);
}

bool enderecoLocal(std::string_view endereco) {
  const std::string host = hostDoEndereco(endereco);
  if (host.empty()) return false;
  if (host == "localhost" || host == "host.docker.internal") return true;
  GInetAddress* ip = g_inet_address_new_from_string(host.c_str());
  if (!ip) return false;
  bool local = g_inet_address_get_is_loopback(ip) || g_inet_address_get_is_any(ip) ||
               g_inet_address_get_is_link_local(ip);
  if (!local && g_inet_address_get_family(ip) == G_SOCKET_FAMILY_IPV4) {
    local = g_inet_address_get_is_site_local(ip); // 10/8, 172.16/12, 192.168/16
  }
  if (!local && g_inet_address_get_family(ip) == G_SOCKET_FAMILY_IPV6) {
    const guint8* b = g_inet_address_to_bytes(ip);
    local = (b[0] & 0xfe) == 0xfc;
  }
  g_object_unref(ip);
  return local;
}

} // namespace zerezi
