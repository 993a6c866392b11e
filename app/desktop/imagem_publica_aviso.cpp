#include "app/desktop/imagem_publica_aviso.hpp"

#include <gio/gio.h>
#include <libsoup/soup.h>

#include <chrono>
#include <list>
#include <utility>

#include "base/cancelamento.hpp"
#include "base/com_prazo.hpp"
#include "base/objeto_g.hpp"
#include "base/texto.hpp"
#include "core/ferramentas/navegacao/pagina_cerca.hpp"
#include "rede/transporte_http.hpp"

// Defined only by test programs, which serve on loopback; see the page fence.
extern "C" bool zerezi_cerca_admite_em_teste(const char* enderecoComPorta) __attribute__((weak, visibility("default")));
// Defined only by test programs: the CA their loopback HTTPS server signs with.
extern "C" GTlsDatabase* zerezi_imagens_confiam_em_teste() __attribute__((weak, visibility("default")));

namespace zerezi {

namespace {

constexpr std::size_t kMaximoDoEndereco = 2048;
constexpr std::size_t kMaximoEmCache = 48;
constexpr std::chrono::seconds kPrazoTotal{5};
constexpr guint kPrazoDaConexao = 3;

std::list<std::pair<std::string, std::string>>& cache() {
  static std::list<std::pair<std::string, std::string>> c;
  return c;
}

std::uint64_t& geracao() {
  static std::uint64_t g = 0;
  return g;
}

bool enderecoAceito(const std::string& endereco) {
  if (endereco.size() > kMaximoDoEndereco) return false;
  GUri* u = g_uri_parse(endereco.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!u) return false;
  const char* esquema = g_uri_get_scheme(u);
  const char* host = g_uri_get_host(u);
  const bool ok = esquema && g_ascii_strcasecmp(esquema, "https") == 0 && host && *host && !g_uri_get_userinfo(u) &&
                  !g_uri_get_fragment(u) && (g_uri_get_port(u) == -1 || g_uri_get_port(u) == 443);
  g_uri_unref(u);
  return ok;
}

// The one address the fence let the connection go to.
bool destinoPublico(GSocketConnectable* destino) {
  GSocketAddressEnumerator* e = g_socket_connectable_enumerate(destino);
  GSocketAddress* a = g_socket_address_enumerator_next(e, nullptr, nullptr);
  g_object_unref(e);
  if (!a) return false;
  bool ok = false;
  if (G_IS_INET_SOCKET_ADDRESS(a)) {
    GInetSocketAddress* ia = G_INET_SOCKET_ADDRESS(a);
    GInetAddress* ip = g_inet_socket_address_get_address(ia);
    const std::span<const std::uint8_t> bytes(g_inet_address_to_bytes(ip), g_inet_address_get_native_size(ip));
    const guint16 porta = g_inet_socket_address_get_port(ia);
    ok = porta == 443 && ImagensPublicasDosAvisos::publico(bytes);
    if (!ok && zerezi_cerca_admite_em_teste) {
      gchar* t = g_inet_address_to_string(ip);
      ok = zerezi_cerca_admite_em_teste((std::string(t) + ":" + std::to_string(porta)).c_str());
      g_free(t);
    }
  }
  g_object_unref(a);
  return ok;
}

base::Tarefa<std::optional<std::string>> buscar(std::string endereco, base::Cancelamento fim) {
  auto conexao = CercaDePagina::conectar(endereco);
  base::ObjetoG<GSocketConnectable> destino = co_await std::move(conexao);
  if (!destinoPublico(destino.get())) co_return std::nullopt;
  SoupSession* s = SOUP_SESSION(g_object_new(SOUP_TYPE_SESSION, "remote-connectable", destino.get(), "proxy-resolver",
                                             nullptr, "timeout", kPrazoDaConexao, nullptr));
  if (zerezi_imagens_confiam_em_teste)
    if (GTlsDatabase* confianca = zerezi_imagens_confiam_em_teste()) soup_session_set_tls_database(s, confianca);
  struct Sessao {
    SoupSession* s;
    ~Sessao() {
      soup_session_abort(s);
      g_object_unref(s);
    }
  } sessao{s};
  transporte::ClienteHttp cliente(s);
  transporte::PedidoHttp pedido("GET", endereco, fim);
  soup_message_add_flags(pedido.msg(), SOUP_MESSAGE_NO_REDIRECT);
  pedido.cabecalho("accept", "image/*");
  pedido.cabecalho("accept-encoding", "identity");
  auto envio = transporte::sendOrThrow(cliente, pedido, kPrazoTotal);
  transporte::RespostaEmFluxo resposta = co_await std::move(envio);
  if (resposta.status() != 200) co_return std::nullopt;
  const std::string anunciado = resposta.cabecalho("content-length");
  if (!anunciado.empty()) {
    char* fimDoNumero = nullptr;
    const unsigned long long n = g_ascii_strtoull(anunciado.c_str(), &fimDoNumero, 10);
    if (*fimDoNumero || n > ImagensPublicasDosAvisos::kMaximoDeBytes) co_return std::nullopt;
  }
  if (!base::minusculasAscii(resposta.tipoDoConteudo()).starts_with("image/")) co_return std::nullopt;
  std::string bytes;
  char pedaco[16384];
  for (;;) {
    auto leitura = resposta.lerEm(pedaco, sizeof pedaco);
    const std::size_t n = co_await std::move(leitura);
    if (n == 0) break;
    if (bytes.size() + n > ImagensPublicasDosAvisos::kMaximoDeBytes) co_return std::nullopt;
    bytes.append(pedaco, n);
  }
  co_return bytes;
}

} // namespace

bool ImagensPublicasDosAvisos::publico(std::span<const std::uint8_t> b) {
  if (b.size() == 4) {
    const int a = b[0], c = b[1];
    if (a == 0 || a == 10 || a == 127 || a >= 224) return false;
    if (a == 100 && c >= 64 && c <= 127) return false;
    if (a == 169 && c == 254) return false;
    if (a == 172 && c >= 16 && c <= 31) return false;
    if (a == 192 && (c == 168 || c == 0)) return false;
    if (a == 198 && (c == 18 || c == 19)) return false;
    return true;
  }
  if (b.size() != 16) return false;
  if (b[0] < 0x20 || b[0] > 0x3F) return false;
  if (b[0] == 0x20 && b[1] == 0x01 && b[2] == 0x00) return false;
  if (b[0] == 0x20 && b[1] == 0x01 && b[2] == 0x0D && b[3] == 0xB8) return false;
  if (b[0] == 0x20 && b[1] == 0x02) return false;
  return true;
}

void ImagensPublicasDosAvisos::limpar() {
  ++geracao();
  cache().clear();
}

base::Tarefa<std::optional<std::string>> ImagensPublicasDosAvisos::baixar(std::string endereco) {
  if (!enderecoAceito(endereco)) co_return std::nullopt;
  for (const auto& [k, bytes] : cache())
    if (k == endereco) co_return bytes;
  const std::uint64_t g = geracao();
  std::optional<std::string> bytes;
  base::Cancelamento fim;
  {
    // The deadline aborts the request; the name lookup, which it cannot
    // abort, is left to end on its own while we answer nothing.
    transporte::Prazo prazo(kPrazoTotal, fim);
    try {
      auto busca = base::ateOPrazo(buscar(endereco, fim), kPrazoTotal);
      std::optional<std::optional<std::string>> r = co_await std::move(busca);
      if (r) bytes = std::move(*r);
    } catch (const base::TarefaCancelada&) {
      if (!prazo.esgotado()) throw;
      bytes.reset();
    } catch (...) {
      bytes.reset();
    }
  }
  if (g != geracao() || !bytes || bytes->empty()) co_return std::nullopt;
  cache().emplace_back(endereco, *bytes);
  while (cache().size() > kMaximoEmCache) cache().pop_front();
  co_return bytes;
}

} // namespace zerezi
