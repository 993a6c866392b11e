#include "tests/fakes/provedor_de_ia.hpp"

#include <algorithm>
#include <cerrno>
#include <map>
#include <stdexcept>

#include <sys/socket.h>

#include <libsoup/soup.h>
#include <nlohmann/json.hpp>

namespace fakes {

RoteiroDaResposta RoteiroDaResposta::inteira(unsigned status, std::string corpo) {
  RoteiroDaResposta r;
  r.status = status;
  r.deUmaVez = true;
  r.pedacos.push_back({std::move(corpo), std::chrono::milliseconds(0)});
  return r;
}

RoteiroDaResposta RoteiroDaResposta::emPedacos(std::vector<std::string> pedacos,
                                               std::chrono::milliseconds intervalo) {
  RoteiroDaResposta r;
  for (std::size_t i = 0; i < pedacos.size(); ++i) {
    r.pedacos.push_back({std::move(pedacos[i]), i == 0 ? std::chrono::milliseconds(0) : intervalo});
  }
  return r;
}

namespace {

bool mesmoNome(const std::string& a, const char* b) { return g_ascii_strcasecmp(a.c_str(), b) == 0; }

} // namespace

struct ProvedorDeIa::Estado {
  SoupServer* servidor = nullptr;
  std::string endereco;
  std::map<std::pair<std::string, std::string>, Manipulador> rotas;
  std::vector<PedidoAoProvedor> pedidos;
  int desligados = 0;

  // One reply being sent. The message is referenced until the reply ends
  // one way or another; every timer and watch of it dies with it.
  struct Envio {
    Estado* estado = nullptr;
    SoupServerMessage* msg = nullptr;
    RoteiroDaResposta roteiro;
    std::size_t proximo = 0;  // next chunk to send
    bool corpoEntregue = false; // the whole body is with the server, which reports its own end
    bool corpoCompleto = false;
    guint fonte = 0;          // head delay or chunk delay
    GSource* vigia = nullptr; // notices the client hanging up
    // A reply that ends cut short is written by hand on the connection taken
    // from the server: the server would close an unfinished body properly.
    GIOStream* roubada = nullptr;
  };
  std::vector<std::unique_ptr<Envio>> envios;

  ~Estado() {
    for (auto& e : envios) soltarRecursos(*e);
    envios.clear();
  }

  static void soltarRecursos(Envio& e) {
    if (e.fonte) g_source_remove(e.fonte);
    e.fonte = 0;
    if (e.vigia) {
      g_source_destroy(e.vigia);
      g_source_unref(e.vigia);
      e.vigia = nullptr;
    }
    if (e.roubada) {
      g_io_stream_close(e.roubada, nullptr, nullptr);
      g_object_unref(e.roubada);
      e.roubada = nullptr;
    }
    if (e.msg) {
      g_signal_handlers_disconnect_by_data(e.msg, &e);
      g_object_unref(e.msg);
      e.msg = nullptr;
    }
  }

  // Forgets a reply (`alvo` is gone afterwards).
  void encerrar(Envio* alvo) {
    for (auto it = envios.begin(); it != envios.end(); ++it) {
      if (it->get() == alvo) {
        auto dono = std::move(*it);
        envios.erase(it);
        soltarRecursos(*dono);
        return;
      }
    }
  }

  // The client hung up: the rest of the reply is given up.
  void abandonar(Envio* e) {
    ++desligados;
    if (!e->roubada) {
      // Let the server finish it on the dead socket; it then drops the connection its way.
      g_signal_handlers_disconnect_by_data(e->msg, e);
      if (soup_server_message_get_status(e->msg) == 0) {
        soup_server_message_set_status(e->msg, e->roteiro.status, nullptr);
      }
      soup_message_body_complete(soup_server_message_get_response_body(e->msg));
      soup_server_message_unpause(e->msg);
    }
    encerrar(e);
  }

  static PedidoAoProvedor lido(SoupServerMessage* msg) {
    PedidoAoProvedor p = pedidoRecebido(msg);
    SoupMessageBody* corpo = soup_server_message_get_request_body(msg);
    if (corpo && corpo->length > 0) p.corpo.assign(corpo->data, static_cast<std::size_t>(corpo->length));
    return p;
  }

  static void aoPedir(SoupServer*, SoupServerMessage* msg, const char*, GHashTable*, gpointer dado) {
    auto* est = static_cast<Estado*>(dado);
    PedidoAoProvedor p = lido(msg);
    est->pedidos.push_back(p);

    RoteiroDaResposta r;
    if (auto rota = est->rotas.find({p.metodo, p.caminho}); rota != est->rotas.end()) {
      r = rota->second(p);
    } else {
      r = RoteiroDaResposta::inteira(404, R"({"error":{"message":"not found","type":"not_found"}})");
    }

    auto envio = std::make_unique<Envio>();
    Envio* e = envio.get();
    e->estado = est;
    e->msg = SOUP_SERVER_MESSAGE(g_object_ref(msg));
    e->roteiro = std::move(r);
    if (e->roteiro.deUmaVez) e->roteiro.derrubar = false;
    est->envios.push_back(std::move(envio));

    vigiar(e);
    if (e->roteiro.derrubar) {
      e->roubada = soup_server_message_steal_connection(msg);
      if (!e->roubada) {
        est->encerrar(e);
        return;
      }
    } else {
      conectarSinais(e);
    }
    if (e->roteiro.atrasoDaCabeca.count() > 0) {
      if (!e->roubada) soup_server_message_pause(msg);
      e->fonte = g_timeout_add(static_cast<guint>(e->roteiro.atrasoDaCabeca.count()), [](gpointer d) -> gboolean {
        auto* e = static_cast<Envio*>(d);
        e->fonte = 0;
        comecar(e);
        return G_SOURCE_REMOVE;
      }, e);
      return;
    }
    comecar(e);
  }

  static void conectarSinais(Envio* e) {
    g_signal_connect(e->msg, "wrote-body", G_CALLBACK(+[](SoupServerMessage*, gpointer d) {
      static_cast<Envio*>(d)->corpoCompleto = true;
    }), e);
    // Every reply the server itself ends, written out or cut short by the client.
    g_signal_connect(e->msg, "finished", G_CALLBACK(+[](SoupServerMessage*, gpointer d) {
      auto* e = static_cast<Envio*>(d);
      if (!e->corpoCompleto) ++e->estado->desligados;
      e->estado->encerrar(e);
    }), e);
  }

  // A paused reply is not watched by the server: a client that hangs up
  // during a stall or a delay would go unnoticed without this.
  static void vigiar(Envio* e) {
    GSocket* s = soup_server_message_get_socket(e->msg);
    if (!s) return;
    e->vigia = g_socket_create_source(s, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), nullptr);
    GSocketSourceFunc aoMexer = [](GSocket* s, GIOCondition, gpointer d) -> gboolean {
      auto* e = static_cast<Envio*>(d);
      char c;
      ssize_t n = recv(g_socket_get_fd(s), &c, 1, MSG_PEEK | MSG_DONTWAIT);
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return G_SOURCE_CONTINUE;
      g_source_unref(e->vigia);
      e->vigia = nullptr;
      // Bytes of a next request are no hang-up; once the whole body is with
      // the server, its "finished" tells whether the client got it all.
      if (n <= 0 && !e->corpoEntregue) e->estado->abandonar(e);
      return G_SOURCE_REMOVE;
    };
    g_source_set_callback(e->vigia, G_SOURCE_FUNC(aoMexer), e, nullptr);
    g_source_attach(e->vigia, g_main_context_get_thread_default());
  }

  static void comecar(Envio* e) {
    SoupServerMessage* msg = e->msg;
    const RoteiroDaResposta& r = e->roteiro;
    bool temTipo = false;
    std::string tipo = "application/json";
    for (const auto& [n, v] : r.cabecalhos) {
      if (!mesmoNome(n, "Content-Type")) continue;
      temTipo = true;
      tipo = v;
    }
    if (e->roubada) {
      std::string cabeca = "HTTP/1.1 " + std::to_string(r.status) + " " + soup_status_get_phrase(r.status) + "\r\n";
      for (const auto& [n, v] : r.cabecalhos) cabeca += n + ": " + v + "\r\n";
      if (!temTipo) cabeca += "Content-Type: text/event-stream\r\n";
      cabeca += "Transfer-Encoding: chunked\r\n\r\n";
      if (!escrever(e, cabeca)) return;
    } else {
      SoupMessageHeaders* h = soup_server_message_get_response_headers(msg);
      for (const auto& [n, v] : r.cabecalhos) soup_message_headers_replace(h, n.c_str(), v.c_str());
      soup_server_message_set_status(msg, r.status, nullptr);
      if (r.deUmaVez) {
        std::string corpo;
        for (const auto& p : r.pedacos) corpo += p.bytes;
        // A body needs its type here, or libsoup drops it.
        soup_server_message_set_response(msg, tipo.c_str(), SOUP_MEMORY_COPY, corpo.data(), corpo.size());
        e->corpoEntregue = true;
        soup_server_message_unpause(msg);
        return;
      }
      if (!temTipo) soup_message_headers_replace(h, "Content-Type", "text/event-stream");
      soup_message_headers_set_encoding(h, SOUP_ENCODING_CHUNKED);
    }
    if (!r.pedacos.empty() && esperaAntes(r.pedacos.front())) {
      if (!e->roubada) soup_server_message_unpause(msg); // the head goes out now
      depois(e, r.pedacos.front().antes);
    } else {
      avancar(e);
    }
  }

  // Writes on the taken connection; a failure means the client is gone.
  static bool escrever(Envio* e, const std::string& bytes) {
    if (g_output_stream_write_all(g_io_stream_get_output_stream(e->roubada), bytes.data(), bytes.size(), nullptr,
                                  nullptr, nullptr)) {
      return true;
    }
    e->estado->abandonar(e);
    return false;
  }

  static bool esperaAntes(const PedacoDoFluxo& p) { return p.antes.count() > 0 || p.ate; }

  static void depois(Envio* e, std::chrono::milliseconds espera) {
    e->fonte = g_timeout_add(static_cast<guint>(espera.count()), [](gpointer d) -> gboolean {
      auto* e = static_cast<Envio*>(d);
      e->fonte = 0;
      const auto& pedacos = e->roteiro.pedacos;
      if (e->proximo < pedacos.size() && pedacos[e->proximo].ate && !pedacos[e->proximo].ate()) {
        depois(e, std::chrono::milliseconds(20));
        return G_SOURCE_REMOVE;
      }
      avancar(e);
      return G_SOURCE_REMOVE;
    }, e);
  }

  // Sends the chunk that is due and those after it without a wait, then
  // waits for the next one or ends the body as the script says.
  static void avancar(Envio* e) {
    const auto& pedacos = e->roteiro.pedacos;
    SoupMessageBody* corpo = e->roubada ? nullptr : soup_server_message_get_response_body(e->msg);
    while (e->proximo < pedacos.size()) {
      const auto& p = pedacos[e->proximo++];
      if (p.bytes.empty()) {
        // An empty chunk would end a chunked body.
      } else if (e->roubada) {
        char tamanho[32];
        g_snprintf(tamanho, sizeof tamanho, "%zx\r\n", p.bytes.size());
        if (!escrever(e, tamanho + p.bytes + "\r\n")) return;
      } else {
        soup_message_body_append(corpo, SOUP_MEMORY_COPY, p.bytes.data(), p.bytes.size());
      }
      if (e->proximo < pedacos.size() && esperaAntes(pedacos[e->proximo])) {
        depois(e, pedacos[e->proximo].antes);
        break;
      }
    }
    const bool fim = e->proximo == pedacos.size();
    if (e->roubada) {
      if (!fim) return;
      // A size line whose bytes never come, then the close: the client
      // cannot take the cut for the end of the body.
      if (escrever(e, "100\r\n")) e->estado->encerrar(e);
      return;
    }
    if (fim && !e->roteiro.parar) {
      soup_message_body_complete(corpo);
      e->corpoEntregue = true;
    }
    soup_server_message_unpause(e->msg);
  }
};

ProvedorDeIa::ProvedorDeIa() : e_(std::make_unique<Estado>()) {
  e_->servidor = soup_server_new(nullptr, nullptr);
  GError* erro = nullptr;
  if (!soup_server_listen_local(e_->servidor, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &erro)) {
    std::string m = erro->message;
    g_error_free(erro);
    g_object_unref(e_->servidor);
    throw std::runtime_error("fake AI provider: " + m);
  }
  soup_server_add_handler(e_->servidor, nullptr, &Estado::aoPedir, e_.get(), nullptr);
  GSList* uris = soup_server_get_uris(e_->servidor);
  auto* uri = static_cast<GUri*>(uris->data);
  e_->endereco = "http://127.0.0.1:" + std::to_string(g_uri_get_port(uri));
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
}

ProvedorDeIa::~ProvedorDeIa() {
  for (auto& e : e_->envios) Estado::soltarRecursos(*e);
  e_->envios.clear();
  soup_server_disconnect(e_->servidor);
  g_object_unref(e_->servidor);
}

const std::string& ProvedorDeIa::endereco() const { return e_->endereco; }

void ProvedorDeIa::silenciar() {
  for (auto& e : e_->envios) Estado::soltarRecursos(*e);
  e_->envios.clear();
  soup_server_disconnect(e_->servidor);
}

void ProvedorDeIa::voltar() {
  const auto porta = static_cast<guint16>(std::stoi(e_->endereco.substr(e_->endereco.rfind(':') + 1)));
  GSocketAddress* endereco = g_inet_socket_address_new_from_string("127.0.0.1", porta);
  GError* erro = nullptr;
  const bool ok = soup_server_listen(e_->servidor, endereco, static_cast<SoupServerListenOptions>(0), &erro);
  g_object_unref(endereco);
  if (!ok) {
    std::string m = erro->message;
    g_error_free(erro);
    throw std::runtime_error("fake AI provider: " + m);
  }
}

void ProvedorDeIa::responder(const std::string& metodo, const std::string& caminho, RoteiroDaResposta roteiro) {
  responder(metodo, caminho, [roteiro](const PedidoAoProvedor&) { return roteiro; });
}

void ProvedorDeIa::responder(const std::string& metodo, const std::string& caminho, Manipulador manipulador) {
  e_->rotas[{metodo, caminho}] = std::move(manipulador);
}

void ProvedorDeIa::responderEmSequencia(const std::string& metodo, const std::string& caminho,
                                        std::vector<RoteiroDaResposta> roteiros) {
  if (roteiros.empty()) throw std::invalid_argument("responderEmSequencia: no scripts");
  auto vez = std::make_shared<std::size_t>(0);
  responder(metodo, caminho, [roteiros = std::move(roteiros), vez](const PedidoAoProvedor&) {
    std::size_t i = std::min(*vez, roteiros.size() - 1);
    ++*vez;
    return roteiros[i];
  });
}

const std::vector<PedidoAoProvedor>& ProvedorDeIa::pedidos() const { return e_->pedidos; }

void ProvedorDeIa::esquecerPedidos() { e_->pedidos.clear(); }

int ProvedorDeIa::desligadosPeloCliente() const { return e_->desligados; }

int ProvedorDeIa::emAndamento() const { return static_cast<int>(e_->envios.size()); }

namespace formato {

std::vector<std::string> sseOpenAi(const std::vector<std::string>& jsons, bool fim) {
  std::vector<std::string> r;
  for (const auto& j : jsons) r.push_back("data: " + j + "\n\n");
  if (fim) r.push_back("data: [DONE]\n\n");
  return r;
}

std::string deltaOpenAi(const std::string& texto, int escolha) {
  nlohmann::json j = {
      {"id", "chatcmpl-fake"},
      {"object", "chat.completion.chunk"},
      {"choices", nlohmann::json::array({{{"index", escolha}, {"delta", {{"content", texto}}}}})},
  };
  return j.dump();
}

std::vector<std::string> sseAnthropic(const std::vector<std::string>& jsons) {
  std::vector<std::string> r;
  for (const auto& j : jsons) {
    std::string tipo;
    auto v = nlohmann::json::parse(j, nullptr, false);
    if (v.is_object() && v.contains("type") && v["type"].is_string()) tipo = v["type"].get<std::string>();
    r.push_back("event: " + tipo + "\ndata: " + j + "\n\n");
  }
  return r;
}

std::vector<std::string> sseGemini(const std::vector<std::string>& jsons) {
  std::vector<std::string> r;
  for (const auto& j : jsons) r.push_back("data: " + j + "\r\n\r\n");
  return r;
}

std::vector<std::string> cortar(const std::string& bytes, std::size_t n) {
  std::vector<std::string> r;
  if (n == 0) n = 1;
  for (std::size_t i = 0; i < bytes.size(); i += n) r.push_back(bytes.substr(i, n));
  return r;
}

} // namespace formato

} // namespace fakes
