#include "core/mcp/cerca_mcp.hpp"

#include <memory>

#include <glib.h>

#include "base/texto.hpp"

namespace zerezi {

namespace {

struct CercaSoltaUri {
  void operator()(GUri* u) const { g_uri_unref(u); }
};

struct CercaPartes {
  std::string esquema;
  std::string host;
};

// Scheme and host, both lower case; none when the text is no URI with both.
std::optional<CercaPartes> cercaPartesDe(const std::string& endereco) {
  std::unique_ptr<GUri, CercaSoltaUri> uri(g_uri_parse(endereco.c_str(), G_URI_FLAGS_NONE, nullptr));
  if (!uri) return std::nullopt;
  const char* esquema = g_uri_get_scheme(uri.get());
  const char* host = g_uri_get_host(uri.get());
  if (!esquema || !*esquema || !host || !*host) return std::nullopt;
  return CercaPartes{base::minusculas(esquema), base::minusculas(host)};
}

} // namespace

bool CercaMcp::ehDaPropriaMaquina(const std::string& host) {
  const auto h = base::minusculas(host);
  return h == "localhost" || h == "127.0.0.1" || h == "::1" || h == "[::1]";
}

std::optional<std::string> CercaMcp::recusa(const std::string& endereco, bool comToken) {
  const auto limpo = base::aparar(endereco);
  if (limpo.empty()) return std::string("Falta o endereço do servidor.");
  auto partes = cercaPartesDe(limpo);
  if (!partes) return std::string("Endereço inválido. Use algo como https://mcp.exemplo.com/mcp");
  if (partes->esquema != "https" && partes->esquema != "http")
    return std::string("Só https (ou http para a própria máquina).");
  if (partes->esquema == "http" && comToken && !ehDaPropriaMaquina(partes->host))
    return std::string("Com token, o endereço precisa ser https — em http o token atravessa a rede em texto puro e "
                       "qualquer um no caminho o lê.");
  return std::nullopt;
}

std::optional<std::string> CercaMcp::aviso(const std::string& endereco) {
  auto partes = cercaPartesDe(base::aparar(endereco));
  if (!partes || partes->esquema != "http" || ehDaPropriaMaquina(partes->host)) return std::nullopt;
  return std::string("Este endereço é http: o que for enviado atravessa a rede sem proteção. Prefira https quando o "
                     "servidor tiver.");
}

} // namespace zerezi
