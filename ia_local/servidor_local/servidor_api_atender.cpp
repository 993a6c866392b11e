// The local API's request handling: screening, forwarding to the engine and
// relaying its answer, plain or as an event stream.
#include <gio/gio.h>
#include <libsoup/soup.h>

#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "ia_local/servidor_local/medidor_api.hpp"
#include "ia_local/servidor_local/modelos_api.hpp"
#include "ia_local/servidor_local/servidor_api_interno.hpp"
#include "rede/guarda_do_servidor.hpp"

namespace zerezi {

namespace servidor_api_atender {

using Interno = ServidorApiLocal::Interno;
using Relogio = std::chrono::steady_clock;
using JsonOrdenado = nlohmann::ordered_json;

constexpr auto kPrazoDoCorpo = std::chrono::seconds(15);
constexpr auto kPrazoDaTroca = std::chrono::seconds(600);
constexpr auto kSilencio = std::chrono::seconds(120);
constexpr int kMaxConexoes = 64;

// Thrown when one of our own timers fired.
struct Esgotado : std::runtime_error {
  Esgotado() : std::runtime_error("timed out") {}
};

std::string rotaDe(std::string_view caminho) {
  for (const char* r : {"/v1/models", "/v1/chat/completions", "/v1/completions", "/v1/embeddings"}) {
    if (caminho == r) return r;
  }
  return "other";
}

std::string corpoDoErro(const FalhaApiLocal& f) {
  JsonOrdenado j = {{"error",
                     {{"message", f.message()}, {"type", "invalid_request_error"}, {"param", nullptr}, {"code", f.code}}}};
  return j.dump();
}

// The error reply as raw HTTP, for a connection we end ourselves.
std::string erroCru(const FalhaApiLocal& f) {
  const std::string corpo = corpoDoErro(f);
  return "HTTP/1.1 " + std::to_string(f.status) +
         " Error\r\nContent-Type: application/json; charset=utf-8\r\nCache-Control: no-store\r\n"
         "Connection: close\r\nContent-Length: " +
         std::to_string(corpo.size()) + "\r\n\r\n" + corpo;
}

struct Pedido {
  std::weak_ptr<Interno> d;
  SoupServerMessage* msg = nullptr; // referenced
  Relogio::time_point inicio = Relogio::now();
  MedidorApi medidor;
  std::string rota;
  std::string corpo;
  int status = 0;
  bool aprovado = false; // passed every header check
  bool contou = false;   // counted in ativos
  bool emCurso = false;  // the handling task owns the clean-up
  bool limpo = false;
  bool abortado = false; // the body phase ended the connection
  bool respondeu = false; // the reply has begun
  bool roubada = false;   // the connection was taken over
  bool terminou = false;  // the HTTP layer is done with the message
  guint prazoDoCorpo = 0;
  std::function<void()> liberar;

  ~Pedido() {
    if (prazoDoCorpo != 0) g_source_remove(prazoDoCorpo);
    if (msg != nullptr) g_object_unref(msg);
  }
};

void limpar(const std::shared_ptr<Pedido>& p) {
  if (std::exchange(p->limpo, true)) return;
  if (p->prazoDoCorpo != 0) g_source_remove(std::exchange(p->prazoDoCorpo, 0));
  if (p->liberar) std::exchange(p->liberar, nullptr)();
  auto d = p->d.lock();
  if (!d) return;
  if (p->contou) --d->ativos;
  if (!d->parado) {
    RegistroApiLocal r;
    r.rota = p->rota;
    r.status = p->status;
    r.duracaoMs = std::chrono::duration_cast<std::chrono::milliseconds>(Relogio::now() - p->inicio).count();
    r.tokens = p->medidor.completionTokens();
    r.tokensPorSegundo = p->medidor.predictedPerSecond();
    d->registros.push_back(std::move(r));
    while (d->registros.size() > ServidorApiLocal::kMaxRegistros) d->registros.pop_front();
  }
  d->avisar();
}

void erro(const std::shared_ptr<Pedido>& p, const FalhaApiLocal& f) {
  p->status = f.status;
  if (p->respondeu) return;
  p->respondeu = true;
  const std::string corpo = corpoDoErro(f);
  soup_server_message_set_status(p->msg, static_cast<guint>(f.status), nullptr);
  auto* h = soup_server_message_get_response_headers(p->msg);
  soup_message_headers_replace(h, "Cache-Control", "no-store");
  soup_message_headers_replace(h, "Connection", "close");
  soup_server_message_set_response(p->msg, "application/json; charset=utf-8", SOUP_MEMORY_COPY, corpo.data(),
                                   corpo.size());
}

// Ends the connection from the body phase, with the error written straight
// to the socket: the HTTP layer is still reading and cannot answer.
void abortar(const std::shared_ptr<Pedido>& p, const FalhaApiLocal& f) {
  if (std::exchange(p->abortado, true)) return;
  p->status = f.status;
  p->respondeu = true;
  GSocket* s = soup_server_message_get_socket(p->msg);
  if (s != nullptr) {
    const std::string cru = erroCru(f);
    g_socket_send(s, cru.data(), cru.size(), nullptr, nullptr);
    g_socket_shutdown(s, TRUE, TRUE, nullptr);
  }
  limpar(p);
}

bool chaveConfere(const char* cabecalho, const std::string& chave) {
  const std::string esperado = "Bearer " + chave;
  const std::string_view dado = cabecalho != nullptr ? cabecalho : "";
  unsigned acc = static_cast<unsigned>(esperado.size() ^ dado.size());
  for (std::size_t i = 0; i < esperado.size(); ++i) {
    const unsigned char e = static_cast<unsigned char>(esperado[i]);
    const unsigned char g = i < dado.size() ? static_cast<unsigned char>(dado[i]) : 0;
    acc |= static_cast<unsigned>(e ^ g);
  }
  return acc == 0 && !chave.empty();
}

JsonOrdenado corpoDoPedido(std::string_view corpo, std::string_view rota, const std::vector<ModeloApiLocal>& perfis) {
  if (!g_utf8_validate_len(corpo.data(), corpo.size(), nullptr)) throw falhas_api::invalidJson();
  JsonOrdenado j = JsonOrdenado::parse(corpo, nullptr, false);
  if (j.is_discarded() || !j.is_object()) throw falhas_api::invalidJson();
  const auto modelo = j.find("model");
  if (modelo == j.end() || !modelo->is_string() || modelo->get_ref<const std::string&>().empty()) {
    throw falhas_api::invalidModel();
  }
  for (const auto& perfil : perfis) {
    if (perfil.nome == modelo->get_ref<const std::string&>() && perfil.embedding != (rota == "/v1/embeddings")) {
      throw falhas_api::modelEndpointMismatch();
    }
  }
  return j;
}

bool hostAceito(const char* host, int porta, bool expor) {
  const std::string texto = std::string("http://") + (host != nullptr ? host : "");
  GUri* uri = g_uri_parse(texto.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (uri == nullptr) return false;
  bool ok = false;
  const char* nome = g_uri_get_host(uri);
  const int p = g_uri_get_port(uri) == -1 ? 80 : g_uri_get_port(uri);
  if (g_uri_get_userinfo(uri) == nullptr && nome != nullptr && *nome != '\0' && p == porta &&
      *g_uri_get_path(uri) == '\0' && g_uri_get_query(uri) == nullptr && g_uri_get_fragment(uri) == nullptr) {
    GInetAddress* a = g_inet_address_new_from_string(nome);
    if (a != nullptr) {
      ok = g_inet_address_get_is_loopback(a) || (expor && ServidorApiLocal::ipPrivado(nome));
      g_object_unref(a);
    } else {
      gchar* baixo = g_ascii_strdown(nome, -1);
      ok = std::string_view(baixo) == "localhost";
      g_free(baixo);
    }
  }
  g_uri_unref(uri);
  return ok;
}

// The checks made on the request head; the first failure wins.
void triar(Interno& d, Pedido& p) {
  SoupServerMessage* msg = p.msg;
  GSocketAddress* remoto = soup_server_message_get_remote_address(msg);
  if (d.servidor == nullptr || !d.config || remoto == nullptr || !G_IS_INET_SOCKET_ADDRESS(remoto)) {
    throw falhas_api::ipDenied();
  }
  GInetAddress* ia = g_inet_socket_address_get_address(G_INET_SOCKET_ADDRESS(remoto));
  if (!g_inet_address_get_is_loopback(ia)) {
    gchar* s = g_inet_address_to_string(ia);
    const std::string ip = ServidorApiLocal::normalizarIp(s);
    g_free(s);
    if (!d.config->exporNaRede() || !d.config->ipsPermitidos().contains(ip)) throw falhas_api::ipDenied();
  }
  auto* h = soup_server_message_get_request_headers(msg);
  if (soup_message_headers_get_one(h, "Origin") != nullptr ||
      !hostAceito(soup_message_headers_get_one(h, "Host"), d.porta, d.config->exporNaRede())) {
    throw falhas_api::originDenied();
  }
  if (!chaveConfere(soup_message_headers_get_one(h, "Authorization"), d.chave)) throw falhas_api::invalidApiKey();
  GUri* uri = soup_server_message_get_uri(msg);
  if (p.rota == "other" || g_uri_get_query(uri) != nullptr) throw falhas_api::notFound();
  const std::string_view metodo = soup_server_message_get_method(msg);
  if (metodo != (p.rota == "/v1/models" ? "GET" : "POST")) throw falhas_api::methodNotAllowed();
  if (d.ativos >= ServidorApiLocal::kMaxAtivos) throw falhas_api::serverBusy();
  ++d.ativos;
  p.contou = true;
  if (p.rota == "/v1/models") return;
  const char* tipo = soup_message_headers_get_content_type(h, nullptr);
  if (tipo == nullptr || g_ascii_strcasecmp(tipo, "application/json") != 0) throw falhas_api::invalidContentType();
  if (soup_message_headers_get_encoding(h) == SOUP_ENCODING_CONTENT_LENGTH &&
      soup_message_headers_get_content_length(h) > static_cast<goffset>(ServidorApiLocal::kMaxCorpo)) {
    throw falhas_api::bodyTooLarge();
  }
}

// ---- outgoing side ----

// One forwarded request: its client session and the switch that closes it.
struct Saida {
  std::shared_ptr<Interno> d;
  SoupSession* sessao = nullptr;
  GCancellable* fim = g_cancellable_new();
  bool estourouTroca = false;
  guint prazoDaTroca = 0;

  explicit Saida(std::shared_ptr<Interno> dono) : d(std::move(dono)) {
    sessao = soup_session_new_with_options("proxy-resolver", nullptr, "timeout", 0u, nullptr);
    d->clientes.insert(fim);
  }
  ~Saida() {
    if (prazoDaTroca != 0) g_source_remove(prazoDaTroca);
    fechar();
    d->clientes.erase(fim);
    g_object_unref(fim);
    g_object_unref(sessao);
  }
  void fechar() {
    g_cancellable_cancel(fim);
    soup_session_abort(sessao);
  }
  void armarTroca() {
    prazoDaTroca = g_timeout_add_seconds(static_cast<guint>(kPrazoDaTroca.count()), [](gpointer p) -> gboolean {
      auto* s = static_cast<Saida*>(p);
      s->prazoDaTroca = 0;
      s->estourouTroca = true;
      s->fechar();
      return G_SOURCE_REMOVE;
    }, this);
  }
};

// A wait of at most `limite` on one GIO call: past it the call is cancelled
// and Esgotado is thrown. `fim` cancels it as well.
struct Vigia {
  GCancellable* c = g_cancellable_new();
  gulong ligacao = 0;
  GCancellable* fim;
  guint fonte = 0;
  bool esgotou = false;
  Vigia(GCancellable* f, std::chrono::milliseconds limite) : fim(f) {
    ligacao = g_cancellable_connect(fim, G_CALLBACK(+[](GCancellable*, gpointer p) {
      g_cancellable_cancel(static_cast<GCancellable*>(p));
    }), c, nullptr);
    fonte = g_timeout_add(static_cast<guint>(std::max<std::int64_t>(limite.count(), 0)), [](gpointer p) -> gboolean {
      auto* v = static_cast<Vigia*>(p);
      v->fonte = 0;
      v->esgotou = true;
      g_cancellable_cancel(v->c);
      return G_SOURCE_REMOVE;
    }, this);
  }
  ~Vigia() {
    if (fonte != 0) g_source_remove(fonte);
    g_cancellable_disconnect(fim, ligacao);
    g_object_unref(c);
  }
};

base::Tarefa<GInputStream*> enviar(Saida& s, SoupMessage* m) {
  Vigia v(s.fim, kSilencio);
  GCancellable* c = v.c;
  SoupSession* sessao = s.sessao;
  auto r = co_await base::gio([sessao, m, c](GCancellable*, GAsyncReadyCallback cb, gpointer dado) {
    soup_session_send_async(sessao, m, G_PRIORITY_DEFAULT, c, cb, dado);
  });
  GError* e = nullptr;
  GInputStream* in = soup_session_send_finish(sessao, r, &e);
  if (in == nullptr) {
    g_clear_error(&e);
    if (v.esgotou) throw Esgotado();
    throw std::runtime_error("engine unreachable");
  }
  co_return in;
}

// The next chunk of the engine's body; empty at its end.
base::Tarefa<std::string> lerPedaco(Saida& s, GInputStream* in, std::chrono::milliseconds limite) {
  Vigia v(s.fim, limite);
  GCancellable* c = v.c;
  auto r = co_await base::gio([in, c](GCancellable*, GAsyncReadyCallback cb, gpointer dado) {
    g_input_stream_read_bytes_async(in, 16384, G_PRIORITY_DEFAULT, c, cb, dado);
  });
  GError* e = nullptr;
  GBytes* b = g_input_stream_read_bytes_finish(in, r, &e);
  if (b == nullptr) {
    g_clear_error(&e);
    if (v.esgotou) throw Esgotado();
    throw std::runtime_error("engine connection failed");
  }
  gsize n = 0;
  const auto* dados = static_cast<const char*>(g_bytes_get_data(b, &n));
  std::string pedaco(dados != nullptr ? dados : "", n);
  g_bytes_unref(b);
  co_return pedaco;
}

base::Tarefa<void> escrever(GOutputStream* out, std::string bytes, GCancellable* c) {
  auto r = co_await base::gio([out, &bytes, c](GCancellable*, GAsyncReadyCallback cb, gpointer dado) {
    g_output_stream_write_all_async(out, bytes.data(), bytes.size(), G_PRIORITY_DEFAULT, c, cb, dado);
  });
  GError* e = nullptr;
  if (!g_output_stream_write_all_finish(out, r, nullptr, &e)) {
    g_clear_error(&e);
    throw std::runtime_error("client connection failed");
  }
}

// Watches a taken-over connection: whatever the client sends is dropped,
// its hang-up closes the engine request. A pending read keeps it alive.
struct Escuta : std::enable_shared_from_this<Escuta> {
  GInputStream* in = nullptr; // referenced
  GCancellable* parar = g_cancellable_new();
  Saida* saida = nullptr;     // null once the relay ended
  bool cancelado = false;
  char lixo[4096];
  ~Escuta() {
    g_object_unref(parar);
    g_object_unref(in);
  }
  static void lido(GObject* fonte, GAsyncResult* r, gpointer p) {
    std::unique_ptr<std::shared_ptr<Escuta>> guarda(static_cast<std::shared_ptr<Escuta>*>(p));
    auto e = *guarda;
    GError* erro = nullptr;
    const gssize n = g_input_stream_read_finish(G_INPUT_STREAM(fonte), r, &erro);
    g_clear_error(&erro);
    if (e->saida == nullptr) return;
    if (n > 0) {
      e->ler();
      return;
    }
    e->cancelado = true;
    e->saida->fechar();
  }
  void ler() {
    g_input_stream_read_async(in, lixo, sizeof lixo, G_PRIORITY_DEFAULT, parar, lido,
                              new std::shared_ptr<Escuta>(shared_from_this()));
  }
};

std::string hex(std::size_t n) {
  char b[32];
  std::snprintf(b, sizeof b, "%zx", n);
  return b;
}

base::Tarefa<void> enviarSse(std::shared_ptr<Interno> d, std::shared_ptr<Pedido> p, Saida& s, GInputStream* corpo,
                             int status) {
  GIOStream* con = soup_server_message_steal_connection(p->msg);
  p->respondeu = true;
  p->roubada = true;
  if (con == nullptr) throw std::runtime_error("connection lost");
  if (d->parado) {
    g_io_stream_close(con, nullptr, nullptr);
    g_object_unref(con);
    throw falhas_api::serverStopped();
  }
  d->conexoesSse.insert(con);
  auto escuta = std::make_shared<Escuta>();
  escuta->in = G_INPUT_STREAM(g_object_ref(g_io_stream_get_input_stream(con)));
  escuta->saida = &s;
  const bool& cancelado = escuta->cancelado;
  struct Fim {
    std::shared_ptr<Interno> d;
    GIOStream* con;
    std::shared_ptr<Escuta> escuta;
    Saida& s;
    ~Fim() {
      s.fechar();
      escuta->saida = nullptr;
      g_cancellable_cancel(escuta->parar);
      d->conexoesSse.erase(con);
      g_io_stream_close(con, nullptr, nullptr);
      g_object_unref(con);
    }
  } fim{d, con, escuta, s};
  escuta->ler();
  GOutputStream* out = g_io_stream_get_output_stream(con);
  GCancellable* c = s.fim;
  std::string cabeca = "HTTP/1.1 " + std::to_string(status) +
                       " Response\r\nContent-Type: text/event-stream; charset=utf-8\r\nCache-Control: no-store\r\n"
                       "X-Content-Type-Options: nosniff\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
  auto w = escrever(out, std::move(cabeca), c);
  co_await std::move(w);
  for (;;) {
    std::string pedaco;
    try {
      auto t = lerPedaco(s, corpo, kSilencio);
      pedaco = co_await std::move(t);
    } catch (...) {
      if (cancelado) break;
      throw;
    }
    if (cancelado || pedaco.empty()) break;
    p->medidor.adicionar(pedaco, true);
    std::string quadro = hex(pedaco.size()) + "\r\n" + pedaco + "\r\n";
    auto e = escrever(out, std::move(quadro), c);
    co_await std::move(e);
  }
  if (!cancelado) {
    auto e = escrever(out, "0\r\n\r\n", c);
    co_await std::move(e);
  } else {
    throw std::runtime_error("client hung up");
  }
}

// Copies a plain answer through the HTTP layer, chunk by chunk.
base::Tarefa<void> enviarCorpo(std::shared_ptr<Pedido> p, Saida& s, GInputStream* corpo, int status) {
  SoupServerMessage* msg = p->msg;
  soup_server_message_set_status(msg, static_cast<guint>(status), nullptr);
  auto* h = soup_server_message_get_response_headers(msg);
  soup_message_headers_replace(h, "Content-Type", "application/json; charset=utf-8");
  soup_message_headers_replace(h, "Cache-Control", "no-store");
  soup_message_headers_replace(h, "X-Content-Type-Options", "nosniff");
  soup_message_headers_set_encoding(h, SOUP_ENCODING_CHUNKED);
  auto* rb = soup_server_message_get_response_body(msg);
  soup_message_body_set_accumulate(rb, FALSE);
  p->respondeu = true;
  soup_server_message_unpause(msg);
  for (;;) {
    auto t = lerPedaco(s, corpo, kSilencio);
    std::string pedaco = co_await std::move(t);
    if (pedaco.empty()) break;
    if (p->terminou) throw std::runtime_error("client hung up"); // stop reading the engine
    p->medidor.adicionar(pedaco, false);
    soup_message_body_append(rb, SOUP_MEMORY_COPY, pedaco.data(), pedaco.size());
    soup_server_message_unpause(msg);
  }
}

base::Tarefa<void> encaminhar(std::shared_ptr<Interno> d, std::shared_ptr<Pedido> p, const UsoModeloApi& uso,
                              JsonOrdenado corpo) {
  Saida s(d);
  const auto& destino = uso.destino;
  if (destino.disponivel && !destino.disponivel()) throw falhas_api::modelChangedAoEncaminhar();
  std::string base = destino.base;
  const std::string url = base.substr(0, base.size() - 3) + p->rota;
  if (destino.modelo) corpo["model"] = *destino.modelo;
  const std::string texto = corpo.dump();
  SoupMessage* m = soup_message_new("POST", url.c_str());
  if (m == nullptr) throw std::runtime_error("bad engine address");
  struct Solta {
    SoupMessage* m;
    ~Solta() { g_object_unref(m); }
  } solta{m};
  soup_message_add_flags(m, SOUP_MESSAGE_NO_REDIRECT);
  auto* h = soup_message_get_request_headers(m);
  const std::string autorizacao = "Bearer " + destino.chave;
  soup_message_headers_replace(h, "Authorization", autorizacao.c_str());
  GBytes* b = g_bytes_new(texto.data(), texto.size());
  soup_message_set_request_body_from_bytes(m, "application/json; charset=utf-8", b);
  g_bytes_unref(b);
  s.armarTroca();
  GInputStream* in = nullptr;
  try {
    auto e = enviar(s, m);
    in = co_await std::move(e);
  } catch (const Esgotado&) {
    if (s.estourouTroca) throw std::runtime_error("exchange took too long");
    throw;
  }
  struct SoltaIn {
    GInputStream* in;
    ~SoltaIn() { g_object_unref(in); }
  } soltaIn{in};
  const int status = static_cast<int>(soup_message_get_status(m));
  if (status >= 300 && status <= 399) throw falhas_api::backendRedirect();
  p->status = status;
  const char* tipo = soup_message_headers_get_content_type(soup_message_get_response_headers(m), nullptr);
  try {
    if (tipo != nullptr && g_ascii_strcasecmp(tipo, "text/event-stream") == 0) {
      auto t = enviarSse(d, p, s, in, status);
      co_await std::move(t);
    } else {
      auto t = enviarCorpo(p, s, in, status);
      co_await std::move(t);
    }
  } catch (const Esgotado&) {
    if (s.estourouTroca) throw std::runtime_error("exchange took too long");
    throw;
  }
  p->medidor.terminar();
}

void soltarDaMensagem(SoupServerMessage* m);

base::Tarefa<void> atender(std::shared_ptr<Interno> d, std::shared_ptr<Pedido> p) {
  UsoModeloApi uso;
  bool falhou = false;
  try {
    if (p->rota == "/v1/models") {
      JsonOrdenado lista = JsonOrdenado::array();
      for (const auto& perfil : d->modelos->perfis()) {
        lista.push_back({{"id", perfil.nome}, {"object", "model"}, {"created", 0}, {"owned_by", "zerezi-local"}});
      }
      const JsonOrdenado j = {{"object", "list"}, {"data", std::move(lista)}};
      const std::string texto = j.dump();
      soup_server_message_set_status(p->msg, 200, nullptr);
      soup_server_message_set_response(p->msg, "application/json; charset=utf-8", SOUP_MEMORY_COPY, texto.data(),
                                       texto.size());
      p->status = 200;
      p->respondeu = true;
    } else {
      JsonOrdenado corpo = corpoDoPedido(p->corpo, p->rota, d->modelos->perfis());
      std::string().swap(p->corpo);
      const std::string nome = corpo.find("model")->get<std::string>();
      auto a = d->modelos->adquirir(nome);
      uso = co_await std::move(a);
      p->liberar = uso.liberar;
      if (d->parado) throw falhas_api::serverStopped();
      auto e = encaminhar(d, p, uso, std::move(corpo));
      co_await std::move(e);
    }
  } catch (const FalhaApiLocal& f) {
    falhou = p->respondeu;
    erro(p, f);
  } catch (const Esgotado&) {
    falhou = p->respondeu;
    erro(p, falhas_api::timeout());
  } catch (...) {
    falhou = p->respondeu;
    erro(p, falhas_api::backendUnavailable());
  }
  limpar(p);
  if (p->roubada) soltarDaMensagem(p->msg);
  if (p->roubada || p->terminou) co_return;
  if (falhou) {
    // A relay cut short must not look complete to the client.
    if (GSocket* sock = soup_server_message_get_socket(p->msg)) g_socket_shutdown(sock, TRUE, TRUE, nullptr);
    co_return;
  }
  soup_message_body_complete(soup_server_message_get_response_body(p->msg));
  soup_server_message_unpause(p->msg);
}

// ---- hooks on the HTTP layer ----

void aoReceberPedaco(SoupServerMessage*, GBytes* pedaco, gpointer dado) {
  auto p = *static_cast<std::shared_ptr<Pedido>*>(dado);
  if (p->abortado) return;
  const gsize n = g_bytes_get_size(pedaco);
  if (p->corpo.size() + n > ServidorApiLocal::kMaxCorpo) {
    abortar(p, falhas_api::bodyTooLarge());
    return;
  }
  p->corpo.append(static_cast<const char*>(g_bytes_get_data(pedaco, nullptr)), n);
}

void aoTerminar(SoupServerMessage* m, gpointer dado) {
  auto p = *static_cast<std::shared_ptr<Pedido>*>(dado);
  p->terminou = true;
  // Refused by the guard before any check of ours ran.
  if (p->status == 0 && !p->aprovado) p->status = static_cast<int>(soup_server_message_get_status(m));
  if (!p->emCurso) limpar(p);
}

void soltarPedido(gpointer dado, GClosure*) { delete static_cast<std::shared_ptr<Pedido>*>(dado); }

std::shared_ptr<Pedido> pedidoDe(SoupServerMessage* msg) {
  auto* p = static_cast<std::shared_ptr<Pedido>*>(g_object_get_data(G_OBJECT(msg), "zerezi-pedido-api"));
  return p != nullptr ? *p : nullptr;
}

// Breaks the message <-> request cycle once the HTTP layer is done with it.
void soltarDaMensagem(SoupServerMessage* m) {
  g_signal_handlers_disconnect_matched(m, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr, reinterpret_cast<gpointer>(aoTerminar),
                                       nullptr);
  g_signal_handlers_disconnect_matched(m, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr,
                                       reinterpret_cast<gpointer>(aoReceberPedaco), nullptr);
  g_object_set_data(G_OBJECT(m), "zerezi-pedido-api", nullptr);
}

void aoComecar(SoupServer*, SoupServerMessage* msg, gpointer dado) {
  auto* fraco = static_cast<std::weak_ptr<Interno>*>(dado);
  auto p = std::make_shared<Pedido>();
  p->d = *fraco;
  p->msg = SOUP_SERVER_MESSAGE(g_object_ref(msg));
  g_object_set_data_full(G_OBJECT(msg), "zerezi-pedido-api", new std::shared_ptr<Pedido>(p),
                         [](gpointer x) { delete static_cast<std::shared_ptr<Pedido>*>(x); });
  // The message holds the request and the request holds the message: the
  // finished signal breaks the cycle.
  g_signal_connect_data(msg, "finished", G_CALLBACK(aoTerminar), new std::shared_ptr<Pedido>(p), soltarPedido,
                        static_cast<GConnectFlags>(0));
  g_signal_connect(msg, "finished", G_CALLBACK(+[](SoupServerMessage* m, gpointer) { soltarDaMensagem(m); }),
                   nullptr);
}

void aoTerCabecalhos(SoupServer*, SoupServerMessage* msg, const char* caminho, GHashTable*, gpointer dado) {
  auto p = pedidoDe(msg);
  auto d = static_cast<std::weak_ptr<Interno>*>(dado)->lock();
  if (!p || !d) return;
  p->rota = rotaDe(caminho != nullptr ? caminho : "");
  try {
    triar(*d, *p);
  } catch (const FalhaApiLocal& f) {
    erro(p, f);
    return;
  }
  p->aprovado = true;
  if (p->rota == "/v1/models") return;
  soup_message_body_set_accumulate(soup_server_message_get_request_body(msg), FALSE);
  g_signal_connect_data(msg, "got-chunk", G_CALLBACK(aoReceberPedaco), new std::shared_ptr<Pedido>(p), soltarPedido,
                        static_cast<GConnectFlags>(0));
  p->prazoDoCorpo = g_timeout_add_seconds(static_cast<guint>(kPrazoDoCorpo.count()), [](gpointer x) -> gboolean {
    auto* m = static_cast<SoupServerMessage*>(x);
    if (auto pp = pedidoDe(m)) {
      pp->prazoDoCorpo = 0;
      abortar(pp, falhas_api::timeout());
    }
    return G_SOURCE_REMOVE;
  }, msg);
}

void aoTerPedido(SoupServer*, SoupServerMessage* msg, const char*, GHashTable*, gpointer dado) {
  auto p = pedidoDe(msg);
  auto d = static_cast<std::weak_ptr<Interno>*>(dado)->lock();
  if (!p || !d || !p->aprovado || p->abortado) return;
  if (p->prazoDoCorpo != 0) g_source_remove(std::exchange(p->prazoDoCorpo, 0));
  p->emCurso = true;
  soup_server_message_pause(msg);
  base::disparar(atender(d, p), "local API request");
}

// The guard's refusals in the API's own error form.
guarda::Resposta respostaDaGuarda(guarda::Motivo m) {
  const FalhaApiLocal f = [m] {
    switch (m) {
    case guarda::Motivo::lotado: return FalhaApiLocal(503, "too_many_connections", "Too many connections.");
    case guarda::Motivo::hostRepetido:
    case guarda::Motivo::chaveRepetida: return FalhaApiLocal(400, "duplicate_header", "Duplicate header.");
    case guarda::Motivo::chaveComEspaco: return falhas_api::invalidApiKey();
    case guarda::Motivo::corpoGrande: return falhas_api::bodyTooLarge();
    }
    return falhas_api::invalidJson();
  }();
  return {f.status, "application/json; charset=utf-8", corpoDoErro(f)};
}

} // namespace servidor_api_atender

void servidor_api_interno::instalar(const std::shared_ptr<ServidorApiLocal::Interno>& d, SoupServer* servidor) {
  using namespace servidor_api_atender;
  // The address, Host, Origin and key checks are this server's own early
  // handler; the guard keeps bodies unread behind any refusal.
  guarda::instalar(servidor, {.limiteDoCorpo = ServidorApiLocal::kMaxCorpo,
                              .maxConexoes = kMaxConexoes,
                              .responder = respostaDaGuarda});
  auto soltar = [](gpointer x) { delete static_cast<std::weak_ptr<Interno>*>(x); };
  g_signal_connect_data(servidor, "request-started", G_CALLBACK(aoComecar), new std::weak_ptr<Interno>(d),
                        [](gpointer x, GClosure*) { delete static_cast<std::weak_ptr<Interno>*>(x); },
                        static_cast<GConnectFlags>(0));
  soup_server_add_early_handler(servidor, nullptr, aoTerCabecalhos, new std::weak_ptr<Interno>(d), soltar);
  soup_server_add_handler(servidor, nullptr, aoTerPedido, new std::weak_ptr<Interno>(d), soltar);
}

} // namespace zerezi
