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

// Only a test program admits a loopback server; the product never does.
bool literalAdmitidoEmTeste(const std::string& host, int porta) {
  base::ObjetoG<GInetAddress> ip(g_inet_address_new_from_string(host.c_str()));
  return ip.get() && pagina::admitidoEmTeste(ip.get(), porta);
}

bool literalPublico(const std::string& host) {
  base::ObjetoG<GInetAddress> ip(g_inet_address_new_from_string(host.c_str()));
  return ip.get() && CercaDePagina::enderecoPublico(
                         {g_inet_address_to_bytes(ip.get()), g_inet_address_get_native_size(ip.get())});
}

// What a name resolver or a URI could be led astray by has no place in a host.
bool hostLegivel(const std::string& host) {
  if (host.empty() || host.size() > 253) return false;
  for (char c : host)
    if (!g_ascii_isalnum(c) && c != '.' && c != '-' && c != '_' && c != ':') return false;
  return true;
}

} // namespace

base::Tarefa<RecusaDoNavegador> CercaDoNavegador::avaliar(std::string destino, std::string origem) {
  if (ServidorPrevia::serve(destino, origem)) co_return RecusaDoNavegador::nenhuma;
  const JuizoDoEndereco juizo = julgarEndereco(destino);
  switch (juizo.passo) {
  case JuizoDoEndereco::Passo::admitir: co_return RecusaDoNavegador::nenhuma;
  case JuizoDoEndereco::Passo::recusar: co_return juizo.recusa;
  case JuizoDoEndereco::Passo::literal:
    if (literalAdmitidoEmTeste(juizo.host, juizo.porta)) co_return RecusaDoNavegador::nenhuma;
    // A bare public address is refused as the page tools refuse it; any
    // other leads to this computer or the local network.
    co_return literalPublico(juizo.host) ? RecusaDoNavegador::ipDireto : RecusaDoNavegador::redeInterna;
  case JuizoDoEndereco::Passo::resolver: break;
  }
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

base::Tarefa<base::ObjetoG<GSocketConnectable>> CercaDoNavegador::destino(std::string host, int porta) {
  host = base::minusculasAscii(host);
  if (!hostLegivel(host) || porta <= 0 || porta > 65535) throw RecusaDaCerca("page_address_refused");
  switch (tipoDeHost(host)) {
  case TipoDeHost::local:
  case TipoDeHost::prefixoPrivado: throw RecusaDaCerca("page_private_address");
  case TipoDeHost::ipLiteral: {
    base::ObjetoG<GInetAddress> ip(g_inet_address_new_from_string(host.c_str()));
    if (!ip.get()) throw RecusaDaCerca("page_address_refused");
    // Which page may reach a preview server is the web engine's part of the
    // rule; here only that one is running there.
    const std::string servidor = "http://" + host + ":" + std::to_string(porta) + "/";
    if (!pagina::admitidoEmTeste(ip.get(), porta) && !ServidorPrevia::serve(servidor, servidor))
      throw RecusaDaCerca("page_private_address");
    co_return base::ObjetoG<GSocketConnectable>(
        G_SOCKET_CONNECTABLE(g_inet_socket_address_new(ip.get(), static_cast<guint16>(porta))));
  }
  case TipoDeHost::nome: break;
  }
  auto conexao = CercaDePagina::conectar("http://" + host + ":" + std::to_string(porta) + "/");
  co_return co_await std::move(conexao);
}

} // namespace zerezi
