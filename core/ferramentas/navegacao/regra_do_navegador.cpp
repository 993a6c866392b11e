#include "core/ferramentas/navegacao/regra_do_navegador.hpp"

#include <glib.h>

namespace zerezi {
namespace {

bool ipv4Escrito(std::string_view host) {
  int grupos = 0;
  std::size_t i = 0;
  while (i <= host.size()) {
    std::size_t digitos = 0;
    while (i < host.size() && host[i] >= '0' && host[i] <= '9') {
      ++i;
      ++digitos;
    }
    if (digitos < 1 || digitos > 3) return false;
    ++grupos;
    if (i == host.size()) break;
    if (host[i] != '.') return false;
    ++i;
  }
  return grupos == 4;
}

bool comecoPrivado(std::string_view host) {
  for (const char* p : {"10.", "127.", "169.254.", "192.168.", "0."})
    if (host.starts_with(p)) return true;
  for (int b = 16; b <= 31; ++b)
    if (host.starts_with("172." + std::to_string(b) + ".")) return true;
  return false;
}

std::string emMinusculas(const char* texto) {
  gchar* baixo = g_utf8_strdown(texto, -1);
  std::string r = baixo ? baixo : "";
  g_free(baixo);
  return r;
}

std::string_view semBrancos(std::string_view t) {
  const auto branco = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!t.empty() && branco(t.front())) t.remove_prefix(1);
  while (!t.empty() && branco(t.back())) t.remove_suffix(1);
  return t;
}

JuizoDoEndereco juizoRecusado(RecusaDoNavegador r) {
  JuizoDoEndereco j;
  j.recusa = r;
  return j;
}

} // namespace

TipoDeHost tipoDeHost(std::string_view host) {
  if (host == "localhost" || host.ends_with(".local") || host.ends_with(".internal") || host.ends_with(".localhost"))
    return TipoDeHost::local;
  if (ipv4Escrito(host) || host.find(':') != std::string_view::npos) return TipoDeHost::ipLiteral;
  if (comecoPrivado(host)) return TipoDeHost::prefixoPrivado;
  return TipoDeHost::nome;
}

JuizoDoEndereco julgarEndereco(std::string_view endereco) {
  const std::string texto(semBrancos(endereco));
  // Empty frames, documents and scripts the page makes itself reach no
  // address of their own; pages' frames use them all the time.
  if (const char* esquema = g_uri_peek_scheme(texto.c_str())) {
    for (const char* proprio : {"about", "data", "blob", "javascript"}) {
      if (g_strcmp0(esquema, proprio) == 0) {
        JuizoDoEndereco j;
        j.passo = JuizoDoEndereco::Passo::admitir;
        j.recusa = RecusaDoNavegador::nenhuma;
        j.esquema = esquema;
        return j;
      }
    }
  }
  // The host decoded, as the engine resolves it; the rest left as written.
  GUri* u = g_uri_parse(
      texto.c_str(),
      static_cast<GUriFlags>(G_URI_FLAGS_ENCODED_PATH | G_URI_FLAGS_ENCODED_QUERY | G_URI_FLAGS_ENCODED_FRAGMENT),
      nullptr);
  if (!u) return juizoRecusado(RecusaDoNavegador::invalido);
  JuizoDoEndereco j;
  const char* esquema = g_uri_get_scheme(u);
  const char* host = g_uri_get_host(u);
  j.esquema = esquema ? emMinusculas(esquema) : "";
  j.host = host ? emMinusculas(host) : "";
  j.porta = g_uri_get_port(u);
  const bool comUsuario = g_uri_get_userinfo(u) != nullptr;
  g_uri_unref(u);
  if (j.esquema.empty()) return juizoRecusado(RecusaDoNavegador::invalido);
  if (j.esquema != "http" && j.esquema != "https") return juizoRecusado(RecusaDoNavegador::esquema);
  if (j.host.empty() || comUsuario) return juizoRecusado(RecusaDoNavegador::invalido);
  if (j.porta <= 0) j.porta = j.esquema == "https" ? 443 : 80;
  switch (tipoDeHost(j.host)) {
  case TipoDeHost::local:
  case TipoDeHost::prefixoPrivado: j.recusa = RecusaDoNavegador::redeInterna; return j;
  case TipoDeHost::ipLiteral: j.passo = JuizoDoEndereco::Passo::literal; break;
  case TipoDeHost::nome: j.passo = JuizoDoEndereco::Passo::resolver; break;
  }
  j.recusa = RecusaDoNavegador::nenhuma;
  return j;
}

} // namespace zerezi
