#include "rede/guarda_do_servidor.hpp"

#include <linux/sockios.h>
#include <netinet/in.h>
#include <linux/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>

#include <gio/gio.h>
#include <libsoup/soup.h>

#include "base/texto.hpp"

namespace zerezi::guarda {

namespace guarda_detalhe {

constexpr const char* kGuarda = "zerezi-guarda";
constexpr const char* kMarca = "zerezi-guarda-pedido";
// A refused body this small is read and dropped, so a client that writes its
// whole body before reading (libsoup's does) still reads the answer; past it
// the connection closes unread.
constexpr goffset kDrenarAte = 1 << 20;
// Heads past this are no client's: libsoup refuses them later anyway.
constexpr std::size_t kMaiorCabeca = 64 * 1024;

struct Guarda;

// One accepted connection, from its first request until its socket goes.
struct Conexao {
  Guarda* guarda = nullptr;
  GSocket* socket = nullptr; // watched, not held
  guint prazo = 0;
  GSource* espiao = nullptr;  // peeks at the head before libsoup reads it
  guint rearmar = 0;
  bool jaPediu = false;       // a request ended on it: the next is kept alive
  bool excedente = false;     // came past the cap
  bool corpoEmCurso = false;
  // The head being read, as it came on the wire: libsoup trims the values.
  std::string bruto;
  std::uint64_t fimDoBruto = 0; // stream offset just after `bruto`
  bool brutoConfiavel = true;
  bool cabecaCompleta = false;
};

struct Guarda {
  Opcoes opcoes;
  GMainContext* contexto = nullptr;
  std::map<GSocket*, std::unique_ptr<Conexao>> conexoes;
  ~Guarda();
};

// What the guard knows of one request, kept on its message.
struct Marca {
  std::weak_ptr<Guarda> guarda;
  GSocket* socket = nullptr;
  std::size_t recebidos = 0;
  bool fechou = false;
};

// ---- timers and the peek ----

void pararPrazo(Conexao& c) {
  if (c.prazo != 0) g_source_remove(std::exchange(c.prazo, 0));
}

void pararEspiao(Conexao& c) {
  if (c.espiao) {
    g_source_destroy(c.espiao);
    g_source_unref(std::exchange(c.espiao, nullptr));
  }
  if (c.rearmar != 0) g_source_remove(std::exchange(c.rearmar, 0));
}

// Wakes libsoup's read with an end of stream: it drops the connection.
void fecharConexao(GSocket* s) {
  if (s && !g_socket_is_closed(s)) g_socket_shutdown(s, TRUE, TRUE, nullptr);
}

guint adicionarPrazo(GMainContext* contexto, std::chrono::milliseconds ms, GSourceFunc f, gpointer dado) {
  GSource* fonte = g_timeout_source_new(static_cast<guint>(std::max<std::int64_t>(ms.count(), 1)));
  g_source_set_callback(fonte, f, dado, nullptr);
  const guint id = g_source_attach(fonte, contexto);
  g_source_unref(fonte);
  return id;
}

void armarPrazo(Conexao& c, std::chrono::milliseconds ms) {
  pararPrazo(c);
  c.prazo = adicionarPrazo(c.guarda->contexto, ms, +[](gpointer d) -> gboolean {
    auto* c = static_cast<Conexao*>(d);
    c->prazo = 0;
    fecharConexao(c->socket);
    return G_SOURCE_REMOVE;
  }, &c);
}

// Where the next unread byte sits in the stream: received minus queued,
// taken again when a byte arrived between the two readings.
std::optional<std::uint64_t> deslocamentoLido(int fd) {
  for (int tentativa = 0; tentativa < 4; ++tentativa) {
    int antes = 0, depois = 0;
    tcp_info info{};
    socklen_t n = sizeof info;
    if (ioctl(fd, SIOCINQ, &antes) != 0) return std::nullopt;
    if (getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &n) != 0 || n < offsetof(tcp_info, tcpi_bytes_received) + 8)
      return std::nullopt;
    if (ioctl(fd, SIOCINQ, &depois) != 0) return std::nullopt;
    if (antes == depois && info.tcpi_bytes_received >= static_cast<std::uint64_t>(antes))
      return info.tcpi_bytes_received - static_cast<std::uint64_t>(antes);
  }
  return std::nullopt;
}

// Copies what arrived of the head since the last look, without taking it.
void espiar(Conexao& c) {
  if (c.cabecaCompleta || !c.brutoConfiavel || g_socket_is_closed(c.socket)) return;
  const int fd = g_socket_get_fd(c.socket);
  const auto inicio = deslocamentoLido(fd);
  thread_local std::array<char, kMaiorCabeca + 1> buf;
  const ssize_t n = ::recv(fd, buf.data(), buf.size(), MSG_PEEK | MSG_DONTWAIT);
  if (!inicio) {
    c.brutoConfiavel = false;
    return;
  }
  if (n <= 0) return;
  std::size_t pular = 0;
  if (c.bruto.empty() && c.fimDoBruto == 0) {
    c.fimDoBruto = *inicio;
  } else if (*inicio > c.fimDoBruto) {
    c.brutoConfiavel = false; // libsoup read bytes we never saw
    return;
  } else {
    pular = static_cast<std::size_t>(c.fimDoBruto - *inicio);
  }
  if (pular < static_cast<std::size_t>(n)) {
    c.bruto.append(buf.data() + pular, static_cast<std::size_t>(n) - pular);
    c.fimDoBruto += static_cast<std::uint64_t>(n) - pular;
  }
  const auto fim = c.bruto.find("\r\n\r\n");
  if (fim != std::string::npos) {
    c.bruto.resize(fim + 4);
    c.cabecaCompleta = true;
  } else if (c.bruto.size() > kMaiorCabeca) {
    c.brutoConfiavel = false;
  }
}

void armarEspiao(Conexao& c);

gboolean aoPoderLer(GSocket*, GIOCondition, gpointer d) {
  auto& c = *static_cast<Conexao*>(d);
  const bool primeiro = c.bruto.empty();
  espiar(c);
  // Kept alive, the head's own limit starts with its first byte.
  if (primeiro && !c.bruto.empty() && c.jaPediu) armarPrazo(c, c.guarda->opcoes.prazoDosCabecalhos);
  g_source_unref(std::exchange(c.espiao, nullptr));
  if (c.cabecaCompleta || !c.brutoConfiavel || g_socket_is_closed(c.socket)) return G_SOURCE_REMOVE;
  // Looking again at once would only see the same bytes: wait for libsoup's
  // read, which runs at a lower priority than this one.
  GSource* ocioso = g_idle_source_new();
  g_source_set_priority(ocioso, G_PRIORITY_LOW);
  g_source_set_callback(ocioso, +[](gpointer d) -> gboolean {
    auto& c = *static_cast<Conexao*>(d);
    c.rearmar = 0;
    armarEspiao(c);
    return G_SOURCE_REMOVE;
  }, &c, nullptr);
  c.rearmar = g_source_attach(ocioso, c.guarda->contexto);
  g_source_unref(ocioso);
  return G_SOURCE_REMOVE;
}

void armarEspiao(Conexao& c) {
  if (c.espiao || g_socket_is_closed(c.socket)) return;
  c.espiao = g_socket_create_source(c.socket, G_IO_IN, nullptr);
  g_source_set_priority(c.espiao, G_PRIORITY_HIGH);
  g_source_set_callback(c.espiao, G_SOURCE_FUNC(aoPoderLer), &c, nullptr);
  g_source_attach(c.espiao, c.guarda->contexto);
}

// From here on the bytes of the next head are looked at before libsoup
// takes them; what already came is seen at once.
void comecarCabeca(Conexao& c) {
  pararEspiao(c);
  c.bruto.clear();
  c.fimDoBruto = 0;
  c.brutoConfiavel = true;
  c.cabecaCompleta = false;
  c.corpoEmCurso = false;
  espiar(c);
  if (!c.cabecaCompleta && c.brutoConfiavel) armarEspiao(c);
}

void aoSumirSocket(gpointer d, GObject*) {
  auto* c = static_cast<Conexao*>(d);
  pararPrazo(*c);
  pararEspiao(*c);
  c->guarda->conexoes.erase(c->socket);
}

Guarda::~Guarda() {
  for (auto& [s, c] : conexoes) {
    pararPrazo(*c);
    pararEspiao(*c);
    g_object_weak_unref(G_OBJECT(s), aoSumirSocket, c.get());
  }
}

// ---- answers ----

int statusDe(Motivo m) {
  switch (m) {
  case Motivo::lotado: return 503;
  case Motivo::hostRepetido:
  case Motivo::chaveRepetida: return 400;
  case Motivo::chaveComEspaco: return 401;
  case Motivo::corpoGrande: return 413;
  }
  return 400;
}

Resposta respostaDe(const Guarda& g, Motivo m) {
  Resposta r = g.opcoes.responder ? g.opcoes.responder(m) : Resposta{};
  if (r.status == 0) r.status = statusDe(m);
  return r;
}

void aplicar(SoupServerMessage* msg, const Resposta& r) {
  soup_server_message_set_status(msg, static_cast<guint>(r.status), nullptr);
  auto* h = soup_server_message_get_response_headers(msg);
  soup_message_headers_replace(h, "Connection", "close");
  soup_message_headers_replace(h, "Cache-Control", "no-store");
  if (!r.tipo.empty())
    soup_server_message_set_response(msg, r.tipo.c_str(), SOUP_MEMORY_COPY, r.corpo.data(), r.corpo.size());
}

// The message's answer straight on the socket, which then closes: libsoup is
// still on the request's body and cannot answer before reading it.
void responderEFechar(SoupServerMessage* msg, Marca& m) {
  if (std::exchange(m.fechou, true)) return;
  GSocket* s = soup_server_message_get_socket(msg);
  if (!s || g_socket_is_closed(s)) return;
  const guint status = soup_server_message_get_status(msg);
  std::string cru = "HTTP/1.1 " + std::to_string(status) + " " + soup_status_get_phrase(status) + "\r\n";
  soup_message_headers_foreach(
      soup_server_message_get_response_headers(msg),
      +[](const char* n, const char* v, gpointer d) {
        for (const char* fora : {"Content-Length", "Connection", "Transfer-Encoding"})
          if (g_ascii_strcasecmp(n, fora) == 0) return;
        *static_cast<std::string*>(d) += std::string(n) + ": " + v + "\r\n";
      },
      &cru);
  GBytes* corpo = soup_message_body_flatten(soup_server_message_get_response_body(msg));
  gsize tamanho = 0;
  const auto* dados = static_cast<const char*>(g_bytes_get_data(corpo, &tamanho));
  cru += "Content-Length: " + std::to_string(tamanho) + "\r\nConnection: close\r\n\r\n";
  if (tamanho > 0) cru.append(dados, tamanho);
  g_bytes_unref(corpo);
  // Nothing was written on this connection yet, so a short answer fits the
  // socket's buffer at once.
  g_socket_send_with_blocking(s, cru.data(), cru.size(), TRUE, nullptr, nullptr);
  g_socket_shutdown(s, FALSE, TRUE, nullptr);
  // Closed, not only shut: the client may still be sending, and libsoup's
  // next read must fail rather than take in what it sends.
  g_socket_close(s, nullptr);
}

// ---- the head ----

int contar(SoupMessageHeaders* h, const char* nome) {
  struct Conta {
    const char* nome;
    int n;
  } c{nome, 0};
  soup_message_headers_foreach(
      h,
      +[](const char* n, const char*, gpointer d) {
        auto* c = static_cast<Conta*>(d);
        if (g_ascii_strcasecmp(n, c->nome) == 0) ++c->n;
      },
      &c);
  return c.n;
}

// Credentials with white space of their own around them, in the head as it came.
bool chaveComEspacoNoBruto(std::string_view bruto) {
  std::size_t pos = bruto.find("\r\n");
  while (pos != std::string_view::npos) {
    const std::size_t inicio = pos + 2;
    const std::size_t fim = bruto.find("\r\n", inicio);
    if (fim == std::string_view::npos || fim == inicio) break;
    const std::string_view linha = bruto.substr(inicio, fim - inicio);
    const auto doisPontos = linha.find(':');
    if (doisPontos != std::string_view::npos &&
        base::minusculasAscii(linha.substr(0, doisPontos)) == "authorization") {
      std::string_view valor = linha.substr(doisPontos + 1);
      // One space after the colon is how every client writes it.
      if (valor.starts_with(' ')) valor.remove_prefix(1);
      if (!valor.empty() && (valor.front() == ' ' || valor.front() == '\t' || valor.back() == ' ' ||
                             valor.back() == '\t'))
        return true;
    }
    pos = fim;
  }
  return false;
}

bool brutoDaMensagem(const Conexao& c, SoupServerMessage* msg) {
  if (!c.cabecaCompleta || !c.brutoConfiavel) return false;
  const std::string metodo = std::string(soup_server_message_get_method(msg)) + " ";
  return std::string_view(c.bruto).starts_with(metodo);
}

std::optional<Resposta> julgar(Guarda& g, Conexao& c, SoupServerMessage* msg) {
  auto* h = soup_server_message_get_request_headers(msg);
  if (c.excedente) return respostaDe(g, Motivo::lotado);
  if (contar(h, "Host") > 1) return respostaDe(g, Motivo::hostRepetido);
  if (contar(h, "Authorization") > 1) return respostaDe(g, Motivo::chaveRepetida);
  if (brutoDaMensagem(c, msg) && chaveComEspacoNoBruto(c.bruto)) return respostaDe(g, Motivo::chaveComEspaco);
  if (g.opcoes.conferir) return g.opcoes.conferir(msg);
  return std::nullopt;
}

std::shared_ptr<Guarda> guardaDe(SoupServerMessage* msg, Marca** marca = nullptr) {
  auto* m = static_cast<Marca*>(g_object_get_data(G_OBJECT(msg), kMarca));
  if (marca) *marca = m;
  return m ? m->guarda.lock() : nullptr;
}

Conexao* conexaoDe(Guarda& g, const Marca& m) {
  auto it = g.conexoes.find(m.socket);
  return it != g.conexoes.end() ? it->second.get() : nullptr;
}

// Runs before every handler of got-headers, libsoup's own included: a
// refusal set here keeps the server's early handler from ever seeing it.
gboolean antesDosCabecalhos(GSignalInvocationHint*, guint n, const GValue* valores, gpointer) {
  if (n < 1 || !G_VALUE_HOLDS_OBJECT(&valores[0])) return TRUE;
  auto* msg = static_cast<SoupServerMessage*>(g_value_get_object(&valores[0]));
  Marca* m = nullptr;
  auto g = guardaDe(msg, &m);
  if (!g) return TRUE;
  Conexao* c = conexaoDe(*g, *m);
  if (!c) return TRUE;
  pararPrazo(*c);
  pararEspiao(*c);
  if (soup_server_message_get_status(msg) == 0) {
    if (auto r = julgar(*g, *c, msg)) aplicar(msg, *r);
  }
  c->bruto.clear();
  c->cabecaCompleta = false;
  return TRUE;
}

// After the server's own early handler: whoever refused, the body is not read.
void depoisDosCabecalhos(SoupServerMessage* msg, gpointer) {
  Marca* m = nullptr;
  auto g = guardaDe(msg, &m);
  if (!g) return;
  Conexao* c = conexaoDe(*g, *m);
  auto* h = soup_server_message_get_request_headers(msg);
  const SoupEncoding codificacao = soup_message_headers_get_encoding(h);
  const goffset declarado =
      codificacao == SOUP_ENCODING_CONTENT_LENGTH ? soup_message_headers_get_content_length(h) : 0;
  const bool temCorpo = codificacao == SOUP_ENCODING_CHUNKED || declarado > 0;
  // Judged last, so the server's own refusals (its key first) come before it.
  if (soup_server_message_get_status(msg) == 0 && declarado > static_cast<goffset>(g->opcoes.limiteDoCorpo))
    aplicar(msg, respostaDe(*g, Motivo::corpoGrande));
  if (soup_server_message_get_status(msg) == 0) {
    if (temCorpo && c) {
      c->corpoEmCurso = true;
      armarPrazo(*c, g->opcoes.prazoOcioso);
    }
    return;
  }
  // With "Expect: 100-continue" libsoup answers without the body.
  if (!temCorpo || (soup_message_headers_get_expectations(h) & SOUP_EXPECTATION_CONTINUE)) return;
  soup_message_body_set_accumulate(soup_server_message_get_request_body(msg), FALSE);
  if (codificacao == SOUP_ENCODING_CONTENT_LENGTH && declarado <= kDrenarAte) {
    if (c) {
      c->corpoEmCurso = true;
      armarPrazo(*c, g->opcoes.prazoOcioso);
    }
    return;
  }
  responderEFechar(msg, *m);
}

void aoTerPedaco(SoupServerMessage* msg, GBytes* pedaco, gpointer) {
  Marca* m = nullptr;
  auto g = guardaDe(msg, &m);
  if (!g || m->fechou) return;
  m->recebidos += g_bytes_get_size(pedaco);
  if (Conexao* c = conexaoDe(*g, *m); c && c->corpoEmCurso) armarPrazo(*c, g->opcoes.prazoOcioso);
  const bool recusado = soup_server_message_get_status(msg) != 0;
  if (m->recebidos > g->opcoes.limiteDoCorpo || (recusado && m->recebidos > static_cast<std::size_t>(kDrenarAte))) {
    if (!recusado) aplicar(msg, respostaDe(*g, Motivo::corpoGrande));
    responderEFechar(msg, *m);
  }
}

void aoTerCorpo(SoupServerMessage* msg, gpointer) {
  Marca* m = nullptr;
  auto g = guardaDe(msg, &m);
  if (!g) return;
  if (Conexao* c = conexaoDe(*g, *m)) {
    c->corpoEmCurso = false;
    pararPrazo(*c);
  }
}

void aoTerminar(SoupServerMessage* msg, gpointer) {
  Marca* m = nullptr;
  auto g = guardaDe(msg, &m);
  if (!g) return;
  Conexao* c = conexaoDe(*g, *m);
  if (!c) return;
  c->jaPediu = true;
  c->corpoEmCurso = false;
  pararEspiao(*c);
  if (g_socket_is_closed(c->socket)) {
    pararPrazo(*c);
    return;
  }
  // Waiting for the next request: idle until its first byte.
  comecarCabeca(*c);
  armarPrazo(*c, c->bruto.empty() ? g->opcoes.prazoOcioso : g->opcoes.prazoDosCabecalhos);
}

// A peer that hung up may not have been read yet: its end of stream,
// waiting in the socket, does not count it as open.
bool seFoi(GSocket* s) {
  char b = 0;
  return ::recv(g_socket_get_fd(s), &b, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

int abertas(const Guarda& g) {
  int n = 0;
  for (const auto& [s, c] : g.conexoes)
    if (!g_socket_is_closed(s) && !seFoi(s)) ++n;
  return n;
}

void aoComecar(SoupServer*, SoupServerMessage* msg, gpointer dado) {
  auto g = static_cast<std::weak_ptr<Guarda>*>(dado)->lock();
  GSocket* s = soup_server_message_get_socket(msg);
  if (!g || !s) return;
  auto it = g->conexoes.find(s);
  if (it == g->conexoes.end()) {
    auto c = std::make_unique<Conexao>();
    c->guarda = g.get();
    c->socket = s;
    c->excedente = abertas(*g) >= g->opcoes.maxConexoes;
    g_object_weak_ref(G_OBJECT(s), aoSumirSocket, c.get());
    it = g->conexoes.emplace(s, std::move(c)).first;
  }
  Conexao& c = *it->second;
  g_object_set_data_full(G_OBJECT(msg), kMarca, new Marca{g, s, 0, false},
                         +[](gpointer p) { delete static_cast<Marca*>(p); });
  g_signal_connect(msg, "got-headers", G_CALLBACK(depoisDosCabecalhos), nullptr);
  g_signal_connect(msg, "got-chunk", G_CALLBACK(aoTerPedaco), nullptr);
  g_signal_connect(msg, "got-body", G_CALLBACK(aoTerCorpo), nullptr);
  g_signal_connect(msg, "finished", G_CALLBACK(aoTerminar), nullptr);
  // Kept alive, libsoup starts a request once its first bytes are read: the
  // look at them and the head's limit began when the last one finished.
  if (c.jaPediu) return;
  comecarCabeca(c);
  armarPrazo(c, g->opcoes.prazoDosCabecalhos);
}

void instalarGancho() {
  static const bool instalado = [] {
    g_type_class_unref(g_type_class_ref(SOUP_TYPE_SERVER_MESSAGE));
    const guint id = g_signal_lookup("got-headers", SOUP_TYPE_SERVER_MESSAGE);
    g_signal_add_emission_hook(id, 0, antesDosCabecalhos, nullptr, nullptr);
    return true;
  }();
  (void)instalado;
}

} // namespace guarda_detalhe

namespace gd = guarda_detalhe;

void instalar(SoupServer* servidor, Opcoes opcoes) {
  gd::instalarGancho();
  auto g = std::make_shared<gd::Guarda>();
  g->opcoes = std::move(opcoes);
  g->contexto = g_main_context_ref_thread_default();
  g_signal_connect_data(servidor, "request-started", G_CALLBACK(gd::aoComecar), new std::weak_ptr<gd::Guarda>(g),
                        +[](gpointer d, GClosure*) { delete static_cast<std::weak_ptr<gd::Guarda>*>(d); },
                        static_cast<GConnectFlags>(0));
  g_object_set_data_full(G_OBJECT(servidor), gd::kGuarda, new std::shared_ptr<gd::Guarda>(std::move(g)),
                         +[](gpointer d) {
                           auto* g = static_cast<std::shared_ptr<gd::Guarda>*>(d);
                           GMainContext* contexto = (*g)->contexto;
                           delete g;
                           g_main_context_unref(contexto);
                         });
}

bool iguais(std::string_view a, std::string_view b) {
  unsigned char diferenca = a.size() == b.size() ? 0 : 1;
  const std::size_t n = std::max(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
    const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
    diferenca |= static_cast<unsigned char>(x ^ y);
  }
  return diferenca == 0;
}

bool parLocal(SoupServerMessage* msg) {
  GSocketAddress* remoto = soup_server_message_get_remote_address(msg);
  return remoto && G_IS_INET_SOCKET_ADDRESS(remoto) &&
         g_inet_address_get_is_loopback(g_inet_socket_address_get_address(G_INET_SOCKET_ADDRESS(remoto)));
}

namespace guarda_detalhe {

// Scheme, host and port of an authority; nothing else may come with them.
bool autoridadeLocal(const std::string& texto, int porta) {
  GUri* uri = g_uri_parse(texto.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return false;
  bool ok = false;
  const char* nome = g_uri_get_host(uri);
  const int p = g_uri_get_port(uri) == -1 ? 80 : g_uri_get_port(uri);
  if (!g_uri_get_userinfo(uri) && nome && *nome && (p == porta || porta == 0) && *g_uri_get_path(uri) == '\0' &&
      !g_uri_get_query(uri) && !g_uri_get_fragment(uri)) {
    if (GInetAddress* a = g_inet_address_new_from_string(nome)) {
      ok = g_inet_address_get_is_loopback(a);
      g_object_unref(a);
    } else {
      ok = base::minusculasAscii(nome) == "localhost";
    }
  }
  g_uri_unref(uri);
  return ok;
}

} // namespace guarda_detalhe

bool hostLocal(SoupServerMessage* msg, int porta) {
  const char* host = soup_message_headers_get_one(soup_server_message_get_request_headers(msg), "Host");
  return host && *host && gd::autoridadeLocal(std::string("http://") + host, porta);
}

bool origemLocal(std::string_view origem, int porta) {
  return origem.starts_with("http://") && gd::autoridadeLocal(std::string(origem), porta);
}

bool chaveConfere(SoupServerMessage* msg, std::string_view chave) {
  const char* v = soup_message_headers_get_one(soup_server_message_get_request_headers(msg), "Authorization");
  return !chave.empty() && iguais(v ? v : "", "Bearer " + std::string(chave));
}

int portaOuvida(SoupServer* servidor) {
  int porta = 0;
  GSList* lista = soup_server_get_listeners(servidor);
  if (lista) {
    if (GSocketAddress* sa = g_socket_get_local_address(G_SOCKET(lista->data), nullptr)) {
      porta = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(sa));
      g_object_unref(sa);
    }
  }
  g_slist_free(lista);
  return porta;
}

} // namespace zerezi::guarda
