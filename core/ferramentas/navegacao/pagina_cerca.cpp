#include "core/ferramentas/navegacao/pagina_cerca.hpp"

#include <gio/gio.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "base/texto.hpp"
#include "core/ferramentas/navegacao/pagina_privado.hpp"
#include "core/ferramentas/navegacao/regra_do_navegador.hpp"

// A host name that enumerates to one fixed address. It is a GNetworkAddress,
// so TLS still checks the certificate against the name and sends it as SNI,
// while the socket goes only to the address the fence tested.
struct EnderecoCercado {
  GNetworkAddress pai;
  GSocketConnectable* destino;
};
struct EnderecoCercadoClass {
  GNetworkAddressClass pai;
};

static void endereco_cercado_conectavel_init(GSocketConnectableIface* iface);

G_DEFINE_TYPE_WITH_CODE(EnderecoCercado, endereco_cercado, G_TYPE_NETWORK_ADDRESS,
                        G_IMPLEMENT_INTERFACE(G_TYPE_SOCKET_CONNECTABLE, endereco_cercado_conectavel_init))

static void endereco_cercado_init(EnderecoCercado* self) { self->destino = nullptr; }

static void endereco_cercado_finalize(GObject* o) {
  g_clear_object(&reinterpret_cast<EnderecoCercado*>(o)->destino);
  G_OBJECT_CLASS(endereco_cercado_parent_class)->finalize(o);
}

static void endereco_cercado_class_init(EnderecoCercadoClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = endereco_cercado_finalize;
}

static GSocketAddressEnumerator* endereco_cercado_enumerar(GSocketConnectable* c) {
  return g_socket_connectable_enumerate(reinterpret_cast<EnderecoCercado*>(c)->destino);
}

static void endereco_cercado_conectavel_init(GSocketConnectableIface* iface) {
  iface->enumerate = endereco_cercado_enumerar;
  // No proxy, whatever the environment says: the proxy lookup would name
  // another host to connect to.
  iface->proxy_enumerate = endereco_cercado_enumerar;
}

namespace zerezi {
namespace {

constexpr const char* kExemplo = "https://www.exemplo.com.br/pagina";

struct UriG {
  GUri* p = nullptr;
  explicit UriG(const std::string& texto) : p(g_uri_parse(texto.c_str(), G_URI_FLAGS_NONE, nullptr)) {}
  ~UriG() {
    if (p) g_uri_unref(p);
  }
  UriG(const UriG&) = delete;
  UriG& operator=(const UriG&) = delete;
};

struct ListaDeEnderecos {
  GList* p = nullptr;
  ~ListaDeEnderecos() { g_resolver_free_addresses(p); }
};

} // namespace

bool pagina::admitidoEmTeste(GInetAddress* endereco, int porta) {
  if (!zerezi_cerca_admite_em_teste) return false;
  gchar* texto = g_inet_address_to_string(endereco);
  const std::string chave = std::string(texto) + ":" + std::to_string(porta);
  g_free(texto);
  return zerezi_cerca_admite_em_teste(chave.c_str());
}

std::optional<std::string> CercaDePagina::recusa(const std::string& endereco) {
  const std::string texto = base::aparar(endereco);
  UriG uri(texto);
  const char* esquemaBruto = uri.p ? g_uri_get_scheme(uri.p) : nullptr;
  const char* hostBruto = uri.p ? g_uri_get_host(uri.p) : nullptr;
  if (!uri.p || !esquemaBruto || !*esquemaBruto || !hostBruto || !*hostBruto)
    return std::string("Endereço inválido. Use algo como ") + kExemplo;
  const std::string esquema = base::minusculasAscii(esquemaBruto);
  if (esquema != "http" && esquema != "https")
    return "Só abro endereços https (ou http). Este é \"" + esquema + "\".";
  switch (tipoDeHost(base::minusculas(hostBruto))) {
  case TipoDeHost::local:
  case TipoDeHost::prefixoPrivado: return std::string("Não abro endereços da rede interna.");
  case TipoDeHost::ipLiteral: return std::string("Não abro endereços de IP direto, só nomes de site.");
  case TipoDeHost::nome: break;
  }
  return std::nullopt;
}

bool CercaDePagina::enderecoPublico(std::span<const std::uint8_t> b) {
  if (b.size() == 16) {
    const bool mapeado = std::all_of(b.begin(), b.begin() + 10, [](std::uint8_t x) { return x == 0; }) &&
                         b[10] == 0xff && b[11] == 0xff;
    if (mapeado) return enderecoPublico(b.subspan(12, 4));
    const bool global = (b[0] & 0xe0) == 0x20;
    const bool documentacao = b[0] == 0x20 && b[1] == 0x01 && b[2] == 0x0d && b[3] == 0xb8;
    return global && !documentacao;
  }
  if (b.size() != 4) return false;
  const int b0 = b[0], b1 = b[1], b2 = b[2];
  if (b0 == 0 || b0 == 10 || b0 == 127 || b0 >= 224) return false;
  if (b0 == 100 && b1 >= 64 && b1 <= 127) return false;
  if (b0 == 169 && b1 == 254) return false;
  if (b0 == 172 && b1 >= 16 && b1 <= 31) return false;
  if (b0 == 192 && (b1 == 168 || b1 == 0)) return false;
  if (b0 == 198 && (b1 == 18 || b1 == 19)) return false;
  if (b0 == 198 && b1 == 51 && b2 == 100) return false;
  if (b0 == 203 && b1 == 0 && b2 == 113) return false;
  return true;
}

base::Tarefa<base::ObjetoG<GSocketConnectable>> CercaDePagina::conectar(std::string uri) {
  if (recusa(uri)) throw RecusaDaCerca("page_address_refused");
  std::string host;
  std::string esquema;
  int porta = -1;
  {
    UriG u(base::aparar(uri));
    if (g_uri_get_userinfo(u.p)) throw RecusaDaCerca("page_address_refused");
    host = g_uri_get_host(u.p);
    esquema = base::minusculasAscii(g_uri_get_scheme(u.p));
    porta = g_uri_get_port(u.p);
  }
  if (porta <= 0) porta = esquema == "https" ? 443 : 80;

  base::ObjetoG<GResolver> resolvedor(g_resolver_get_default());
  GResolver* r = resolvedor.get();
  base::Cancelamento fim;
  pagina::Prazo prazo(pagina::kPrazoDoNome, fim);
  ListaDeEnderecos lista;
  {
    auto pedido = base::gio(
        [r, &host](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
          g_resolver_lookup_by_name_async(r, host.c_str(), c, cb, d);
        },
        fim);
    bool cancelado = false;
    base::ResultadoGio resultado;
    try {
      resultado = co_await pedido;
    } catch (const base::TarefaCancelada&) {
      cancelado = true;
    }
    if (cancelado) {
      if (!prazo.esgotado()) throw base::TarefaCancelada();
      throw std::runtime_error("a resolução do nome demorou demais");
    }
    GError* erro = nullptr;
    lista.p = g_resolver_lookup_by_name_finish(r, resultado, &erro);
    if (erro) {
      const std::string m = erro->message;
      g_error_free(erro);
      throw std::runtime_error(m);
    }
  }
  if (!lista.p) throw RecusaDaCerca("page_private_address");
  for (GList* l = lista.p; l; l = l->next) {
    auto* a = G_INET_ADDRESS(l->data);
    const auto* bytes = g_inet_address_to_bytes(a);
    const std::span<const std::uint8_t> vista(bytes, g_inet_address_get_native_size(a));
    if (!enderecoPublico(vista) && !pagina::admitidoEmTeste(a, porta)) throw RecusaDaCerca("page_private_address");
  }
  auto* cercado = static_cast<EnderecoCercado*>(g_object_new(endereco_cercado_get_type(), "hostname", host.c_str(),
                                                             "port", static_cast<guint>(porta), "scheme",
                                                             esquema.c_str(), nullptr));
  cercado->destino = G_SOCKET_CONNECTABLE(g_inet_socket_address_new(G_INET_ADDRESS(lista.p->data),
                                                                    static_cast<guint16>(porta)));
  co_return base::ObjetoG<GSocketConnectable>(G_SOCKET_CONNECTABLE(cercado));
}

} // namespace zerezi
