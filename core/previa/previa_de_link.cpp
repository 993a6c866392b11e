#include "core/previa/previa_de_link.hpp"

#include <gio/gio.h>

#include <cstring>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "core/markdown/links_da_conversa.hpp"

namespace zerezi {
namespace {

std::string textoDe(const nlohmann::json& mapa, const char* chave) {
  if (!mapa.is_object()) return {};
  auto it = mapa.find(chave);
  if (it == mapa.end() || it->is_null()) return {};
  return base::aparar(it->is_string() ? it->get<std::string>() : it->dump());
}

bool hexa(char c) { return g_ascii_isxdigit(c); }

// A host the URL readers of other programs may take for a number
// ("2130706433", "0x7f.1", "017.0.0.1"): anything of digits, dots and hex
// marks whose last label is numeric.
bool hostNumericoEstranho(const std::string& h) {
  if (h.empty()) return false;
  for (char c : h)
    if (!g_ascii_isxdigit(c) && c != '.' && c != 'x' && c != 'X') return false;
  const std::string ultimo = h.substr(h.rfind('.') == std::string::npos ? 0 : h.rfind('.') + 1);
  if (ultimo.empty()) return true;
  for (char c : ultimo)
    if (!g_ascii_isdigit(c) && c != 'x' && c != 'X' && !hexa(c)) return false;
  return ultimo.find_first_not_of("0123456789") == std::string::npos || ultimo.starts_with("0x") ||
         ultimo.starts_with("0X");
}

bool ipPublico(GInetAddress* a) {
  if (g_inet_address_get_is_loopback(a) || g_inet_address_get_is_link_local(a) ||
      g_inet_address_get_is_site_local(a) || g_inet_address_get_is_any(a) || g_inet_address_get_is_multicast(a))
    return false;
  const guint8* b = g_inet_address_to_bytes(a);
  if (g_inet_address_get_family(a) == G_SOCKET_FAMILY_IPV4) {
    if (b[0] == 0 || b[0] == 127) return false;
    if (b[0] == 100 && (b[1] & 0xC0) == 64) return false; // shared address space
    return true;
  }
  if ((b[0] & 0xFE) == 0xFC) return false; // unique local
  // IPv4 written inside IPv6 (mapped or compatible) is judged as IPv4.
  bool zeros = true;
  for (int i = 0; i < 10; ++i) zeros = zeros && b[i] == 0;
  if (zeros && ((b[10] == 0xFF && b[11] == 0xFF) || (b[10] == 0 && b[11] == 0))) {
    GInetAddress* v4 = g_inet_address_new_from_bytes(b + 12, G_SOCKET_FAMILY_IPV4);
    const bool ok = ipPublico(v4);
    g_object_unref(v4);
    return ok;
  }
  return true;
}

} // namespace

std::optional<std::vector<unsigned char>> bytesDeUriDeDados(std::string_view bruto) {
  const std::string v = base::aparar(bruto);
  if (!v.starts_with("data:image/")) return std::nullopt;
  const std::size_t virgula = v.find(',');
  if (virgula == std::string::npos) return std::nullopt;
  const std::string cabecalho = base::minusculasAscii(std::string_view(v).substr(5, virgula - 5));
  const std::string_view corpo = std::string_view(v).substr(virgula + 1);
  const bool b64 = cabecalho.ends_with(";base64");
  std::string cru;
  for (std::size_t i = 0; i < corpo.size(); ++i) {
    if (corpo[i] != '%') {
      cru += corpo[i];
      continue;
    }
    if (i + 2 >= corpo.size() || !hexa(corpo[i + 1]) || !hexa(corpo[i + 2])) return std::nullopt;
    cru += char(g_ascii_xdigit_value(corpo[i + 1]) * 16 + g_ascii_xdigit_value(corpo[i + 2]));
    i += 2;
  }
  if (!b64) return std::vector<unsigned char>(cru.begin(), cru.end());
  std::string limpo;
  for (char c : cru)
    if (!g_ascii_isspace(c)) limpo += c;
  if (limpo.empty() || limpo.size() % 4 == 1) return std::nullopt;
  for (char c : limpo)
    if (!g_ascii_isalnum(c) && c != '+' && c != '/' && c != '=') return std::nullopt;
  gsize n = 0;
  guchar* d = g_base64_decode(limpo.c_str(), &n);
  std::optional<std::vector<unsigned char>> r;
  if (d && n > 0) {
    r.emplace(n);
    std::memcpy(r->data(), d, n);
  }
  g_free(d);
  return r;
}

PreviaDeLink PreviaDeLink::doJson(const nlohmann::json& mapa, std::string_view url) {
  PreviaDeLink p;
  p.url = std::string(url);
  p.host = textoDe(mapa, "host");
  if (p.host.empty()) p.host = hostDoLink(url);
  p.titulo = textoDe(mapa, "title");
  p.descricao = textoDe(mapa, "description");
  p.site = textoDe(mapa, "site_name");
  p.imagem = bytesDeUriDeDados(textoDe(mapa, "image"));
  p.icone = bytesDeUriDeDados(textoDe(mapa, "icon"));
  return p;
}

bool enderecoPodeIrAoServicoDePrevia(std::string_view endereco) {
  if (!uriWebSeguraDaConversa(endereco)) return false;
  const std::string bruto = base::aparar(endereco);
  GUri* u = g_uri_parse(bruto.c_str(), G_URI_FLAGS_ENCODED, nullptr);
  if (!u) return false;
  std::string host = base::minusculasAscii(g_uri_get_host(u) ? g_uri_get_host(u) : "");
  g_uri_unref(u);
  while (!host.empty() && host.back() == '.') host.pop_back();
  if (host.empty() || host.find('%') != std::string::npos) return false;
  if (host == "localhost" || host.ends_with(".localhost") || host == "local" || host.ends_with(".local"))
    return false;
  if (GInetAddress* a = g_inet_address_new_from_string(host.c_str())) {
    const bool ok = ipPublico(a);
    g_object_unref(a);
    return ok;
  }
  return !hostNumericoEstranho(host);
}

PreviasDeLink& PreviasDeLink::instance() {
  static PreviasDeLink unica;
  return unica;
}

PreviasDeLink::PreviasDeLink(Busca busca) : busca_(std::move(busca)) {}

void PreviasDeLink::definirBusca(Busca busca) { busca_ = std::move(busca); }

const PreviaDeLink* PreviasDeLink::pronta(const std::string& url) const {
  auto it = entradas_.find(url);
  return it != entradas_.end() && !it->second.pendente && it->second.previa ? &*it->second.previa : nullptr;
}

void PreviasDeLink::buscar(const std::string& url, Aviso aoTerminar) {
  if (auto it = entradas_.find(url); it != entradas_.end()) {
    if (it->second.pendente) it->second.esperando->push_back(std::move(aoTerminar));
    else if (aoTerminar) aoTerminar(it->second.previa);
    return;
  }
  if (!busca_ || !enderecoPodeIrAoServicoDePrevia(url)) {
    if (aoTerminar) aoTerminar(std::nullopt);
    return;
  }
  while (entradas_.size() >= kMaximo) {
    entradas_.erase(ordem_.front());
    ordem_.pop_front();
  }
  ordem_.push_back(url);
  Entrada& e = entradas_[url];
  e.ordem = std::prev(ordem_.end());
  e.esperando = std::make_shared<std::vector<Aviso>>();
  e.esperando->push_back(std::move(aoTerminar));
  base::disparar(_buscarAgora(url, e.esperando), "previa-de-link");
}

base::Tarefa<void> PreviasDeLink::_buscarAgora(std::string url, std::shared_ptr<std::vector<Aviso>> esperando) {
  Resultado r;
  try {
    auto busca = busca_(url);
    r = co_await std::move(busca);
  } catch (...) {
    r.reset();
  }
  auto it = entradas_.find(url);
  if (it != entradas_.end() && it->second.esperando == esperando) {
    if (r) {
      it->second.previa = r;
      it->second.pendente = false;
      it->second.esperando.reset();
    } else {
      ordem_.erase(it->second.ordem);
      entradas_.erase(it);
    }
  }
  for (auto& a : *esperando)
    if (a) a(r);
}

} // namespace zerezi
