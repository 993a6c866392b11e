#include "ia_local/servidor_local/servidor_api.hpp"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <libsoup/soup.h>
#include <netinet/in.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "base/sinal.hpp"
#include "ia_local/servidor_local/modelos_api.hpp"
#include "ia_local/servidor_local/servidor_api_interno.hpp"

namespace zerezi {

namespace servidor_api_ip {

std::string aparar(std::string_view s) {
  while (!s.empty() && g_ascii_isspace(s.front())) s.remove_prefix(1);
  while (!s.empty() && g_ascii_isspace(s.back())) s.remove_suffix(1);
  return std::string(s);
}

} // namespace servidor_api_ip

std::string ServidorApiLocal::normalizarIp(std::string_view e) {
  if (e.substr(0, 7) == "::ffff:") e.remove_prefix(7);
  return std::string(e);
}

bool ServidorApiLocal::ipPrivado(std::string_view endereco) {
  const std::string texto = normalizarIp(endereco);
  GInetAddress* a = g_inet_address_new_from_string(texto.c_str());
  if (a == nullptr) return false;
  bool ok = false;
  const auto* b = g_inet_address_to_bytes(a);
  if (g_inet_address_get_is_loopback(a)) {
    ok = true;
  } else if (g_inet_address_get_family(a) == G_SOCKET_FAMILY_IPV4) {
    ok = b[0] == 10 || (b[0] == 172 && b[1] >= 16 && b[1] <= 31) || (b[0] == 192 && b[1] == 168);
  } else {
    ok = (b[0] & 0xFE) == 0xFC;
  }
  g_object_unref(a);
  return ok;
}

ConfigServidorApi::ConfigServidorApi(const std::vector<std::string>& ips, int porta, bool exporNaRede)
    : porta_(porta), exporNaRede_(exporNaRede) {
  for (const auto& bruto : ips) {
    const std::string t = servidor_api_ip::aparar(bruto);
    GInetAddress* a = g_inet_address_new_from_string(t.c_str());
    const bool ok = a != nullptr && g_inet_address_get_family(a) == G_SOCKET_FAMILY_IPV4 &&
                    !g_inet_address_get_is_loopback(a) && ServidorApiLocal::ipPrivado(t);
    std::string normal;
    if (a != nullptr) {
      gchar* s = g_inet_address_to_string(a);
      normal = ServidorApiLocal::normalizarIp(s);
      g_free(s);
      g_object_unref(a);
    }
    if (!ok) throw std::invalid_argument("Only private literal IPs are allowed");
    ips_.insert(normal);
  }
  if (porta < 0 || porta > 65535 || (exporNaRede && ips_.empty())) {
    throw std::invalid_argument("Invalid port or empty LAN allowlist");
  }
}

std::vector<std::string> enderecosPrivadosDoPc() {
  std::vector<std::string> lista;
  ifaddrs* todos = nullptr;
  if (getifaddrs(&todos) != 0) return lista;
  for (ifaddrs* i = todos; i != nullptr; i = i->ifa_next) {
    if (i->ifa_addr == nullptr || i->ifa_addr->sa_family != AF_INET) continue;
    char texto[INET_ADDRSTRLEN] = {};
    const auto* sin = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
    if (inet_ntop(AF_INET, &sin->sin_addr, texto, sizeof texto) == nullptr) continue;
    const std::string t = texto;
    if (t.rfind("127.", 0) == 0 || !ServidorApiLocal::ipPrivado(t)) continue;
    if (std::find(lista.begin(), lista.end(), t) == lista.end()) lista.push_back(t);
  }
  freeifaddrs(todos);
  return lista;
}

ServidorApiLocal::ServidorApiLocal(std::function<base::Tarefa<void>()> pararMotores,
                                   std::shared_ptr<ModelosApiLocal> modelos)
    : modelos_(std::move(modelos)), d_(std::make_shared<Interno>()) {
  d_->pararMotores = std::move(pararMotores);
  d_->modelos = modelos_;
}

ServidorApiLocal::~ServidorApiLocal() { d_->descartar(); }

base::Tarefa<void> ServidorApiLocal::ligar(ConfigServidorApi config) {
  return servidor_api_interno::ligar(d_, std::move(config));
}

base::Tarefa<void> ServidorApiLocal::desligar() { return servidor_api_interno::desligar(d_); }

std::string ServidorApiLocal::gerarChave() {
  guint8 bytes[32];
  // GLib's source is not a CSPRNG; the key comes from the kernel's.
  if (getentropy(bytes, sizeof bytes) != 0) throw std::runtime_error("no secure random source");
  gchar* b64 = g_base64_encode(bytes, sizeof bytes);
  std::string s = b64;
  g_free(b64);
  explicit_bzero(bytes, sizeof bytes);
  for (char& c : s) {
    if (c == '+') c = '-';
    if (c == '/') c = '_';
  }
  return s;
}

bool ServidorApiLocal::escutando() const { return d_->servidor != nullptr; }
int ServidorApiLocal::porta() const { return d_->servidor != nullptr ? d_->porta : 0; }
std::string ServidorApiLocal::baseUrl() const { return "http://127.0.0.1:" + std::to_string(porta()) + "/v1"; }
std::vector<RegistroApiLocal> ServidorApiLocal::registros() const {
  return {d_->registros.begin(), d_->registros.end()};
}
base::Ouvivel& ServidorApiLocal::mudancas() { return d_->mudancas; }
const std::string& ServidorApiLocal::chave() const { return d_->chave; }
const ConfigServidorApi* ServidorApiLocal::config() const { return d_->config ? &*d_->config : nullptr; }

} // namespace zerezi
