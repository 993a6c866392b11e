#include "core/ferramentas/navegacao/cerca_do_navegador.hpp"

#include <gio/gio.h>

#include <optional>

#include "base/objeto_g.hpp"
#include "base/texto.hpp"
#include "core/ferramentas/navegacao/pagina_cerca.hpp"
#include "core/ferramentas/navegacao/pagina_privado.hpp"
#include "core/previa/servidor_previa.hpp"

namespace zerezi {
namespace {

struct PartesDoEndereco {
  std::string esquema;
  std::string host;
  int porta = -1;
};

std::optional<PartesDoEndereco> partes(const std::string& texto) {
  GUri* u = g_uri_parse(texto.c_str(), G_URI_FLAGS_ENCODED, nullptr);
  if (!u) return std::nullopt;
  PartesDoEndereco p;
  p.esquema = base::minusculasAscii(g_uri_get_scheme(u) ? g_uri_get_scheme(u) : "");
  p.host = g_uri_get_host(u) ? g_uri_get_host(u) : "";
  p.porta = g_uri_get_port(u);
  g_uri_unref(u);
  return p;
}

// Only a test program admits a loopback server; the product never does.
bool literalAdmitidoEmTeste(const PartesDoEndereco& p) {
  base::ObjetoG<GInetAddress> ip(g_inet_address_new_from_string(p.host.c_str()));
  if (!ip.get()) return false;
  const int porta = p.porta > 0 ? p.porta : (p.esquema == "https" ? 443 : 80);
  return pagina::admitidoEmTeste(ip.get(), porta);
}

bool literalPublico(const std::string& host) {
  base::ObjetoG<GInetAddress> ip(g_inet_address_new_from_string(host.c_str()));
  return ip.get() && CercaDePagina::enderecoPublico(
                         {g_inet_address_to_bytes(ip.get()), g_inet_address_get_native_size(ip.get())});
}

} // namespace

base::Tarefa<RecusaDoNavegador> CercaDoNavegador::avaliar(std::string destino, std::string origem) {
  if (ServidorPrevia::serve(destino, origem)) co_return RecusaDoNavegador::nenhuma;
  // Empty frames, documents and scripts the page makes itself reach no
  // address of their own; pages' frames use them all the time.
  if (const char* esquema = g_uri_peek_scheme(destino.c_str()))
    for (const char* proprio : {"about", "data", "blob", "javascript"})
      if (g_strcmp0(esquema, proprio) == 0) co_return RecusaDoNavegador::nenhuma;
  const auto p = partes(base::aparar(destino));
  if (!p || p->esquema.empty()) co_return RecusaDoNavegador::invalido;
  if (p->esquema != "http" && p->esquema != "https") co_return RecusaDoNavegador::esquema;
  if (p->host.empty()) co_return RecusaDoNavegador::invalido;
  if (literalAdmitidoEmTeste(*p)) co_return RecusaDoNavegador::nenhuma;
  // A bare public address is refused as the page tools refuse it; any
  // other refusal leads to this computer or the local network.
  if (CercaDePagina::recusa(destino))
    co_return literalPublico(p->host) ? RecusaDoNavegador::ipDireto : RecusaDoNavegador::redeInterna;
  // Every address the name gives is tested, as for a page read.
  RecusaDoNavegador r = RecusaDoNavegador::nenhuma;
  try {
    auto conexao = CercaDePagina::conectar(destino);
    co_await std::move(conexao);
  } catch (const RecusaDaCerca& e) {
    r = std::string(e.what()) == "page_private_address" ? RecusaDoNavegador::redeInterna : RecusaDoNavegador::invalido;
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception&) {
    r = RecusaDoNavegador::semNome;
  }
  co_return r;
}

} // namespace zerezi
