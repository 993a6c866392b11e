#include "tests/fakes/servico_de_conta.hpp"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <stdexcept>

#include <sys/socket.h>

#include <gio/gio.h>
#include <libsoup/soup.h>

namespace fakes {

std::optional<std::string> PedidoAoServico::cabecalho(const std::string& nome) const {
  for (const auto& [n, v] : cabecalhos) {
    if (g_ascii_strcasecmp(n.c_str(), nome.c_str()) == 0) return v;
  }
  return std::nullopt;
}

PedidoAoServico pedidoRecebido(SoupServerMessage* msg) {
  PedidoAoServico p;
  p.metodo = soup_server_message_get_method(msg);
  GUri* uri = soup_server_message_get_uri(msg);
  if (const char* c = uri ? g_uri_get_path(uri) : nullptr) p.caminho = c;
  if (const char* q = uri ? g_uri_get_query(uri) : nullptr) p.consulta = q;
  SoupMessageHeadersIter it;
  soup_message_headers_iter_init(&it, soup_server_message_get_request_headers(msg));
  const char* n = nullptr;
  const char* v = nullptr;
  while (soup_message_headers_iter_next(&it, &n, &v)) p.cabecalhos.emplace_back(n, v);
  return p;
}

std::map<std::string, std::string> camposDaConsulta(const std::string& consulta) {
  std::map<std::string, std::string> r;
  GHashTable* t = g_uri_parse_params(consulta.c_str(), -1, "&", G_URI_PARAMS_WWW_FORM, nullptr);
  if (!t) return r;
  GHashTableIter it;
  gpointer k = nullptr, v = nullptr;
  g_hash_table_iter_init(&it, t);
  while (g_hash_table_iter_next(&it, &k, &v)) r[static_cast<const char*>(k)] = static_cast<const char*>(v);
  g_hash_table_unref(t);
  return r;
}

struct ServicoDeConta::Estado {
  SoupServer* servidor = nullptr;
  std::string endereco;
  std::map<std::pair<std::string, std::string>, Manipulador> rotas;
  std::map<std::pair<std::string, std::string>, Manipulador> prefixos;
  std::map<std::pair<std::string, std::string>, ManipuladorComEspera> prefixosComEspera;
  // Held answers still alive, let go of before the server goes.
  std::vector<std::weak_ptr<RespostaPendente>> pendentes;
  Manipulador outros;
  std::vector<PedidoAoServico> pedidos;
  // Delayed answers still waiting: their message is paused and referenced.
  struct Adiada {
    Estado* estado;
    SoupServerMessage* msg;
    RespostaDoServico resposta;
    guint fonte = 0;
  };
  std::vector<std::unique_ptr<Adiada>> adiadas;
  // Routes whose answers wait for soltarRespostas(), and those waiting.
  std::set<std::pair<std::string, std::string>> retidas;
  struct Retida {
    SoupServerMessage* msg;
    RespostaDoServico resposta;
  };
  std::vector<Retida> esperando;
  // With TLS: the folder of the certificate made for this service, removed with it.
  std::string pastaTls, certificado, chave;

  static void aplicar(SoupServerMessage* msg, const RespostaDoServico& r) {
    SoupMessageHeaders* h = soup_server_message_get_response_headers(msg);
    // A body needs its type handed over with it: libsoup drops a body given without one.
    std::string tipo = "application/json";
    for (const auto& [n, v] : r.cabecalhos) {
      if (g_ascii_strcasecmp(n.c_str(), "Content-Type") == 0)
        tipo = v;
      else
        soup_message_headers_replace(h, n.c_str(), v.c_str());
    }
    soup_server_message_set_status(msg, r.status, nullptr);
    soup_server_message_set_response(msg, tipo.c_str(), SOUP_MEMORY_COPY, r.corpo.data(), r.corpo.size());
  }

  void soltar(Adiada* a) {
    for (auto it = adiadas.begin(); it != adiadas.end(); ++it) {
      if (it->get() == a) {
        adiadas.erase(it);
        return;
      }
    }
  }

  static PedidoAoServico lido(SoupServerMessage* msg) { return pedidoRecebido(msg); }

  // The server itself answers 400 to a path whose decoded form climbs ("/../")
  // before any handler runs; such requests are recorded here all the same.
  static void aoComecar(SoupServer*, SoupServerMessage* msg, gpointer dado) {
    g_signal_connect(msg, "got-headers", G_CALLBACK(+[](SoupServerMessage* m, gpointer d) {
      if (soup_server_message_get_status(m) != SOUP_STATUS_BAD_REQUEST) return;
      PedidoAoServico p = lido(m);
      // Still encoded here; decode it the way handled requests arrive.
      if (char* c = g_uri_unescape_string(p.caminho.c_str(), nullptr)) {
        p.caminho = c;
        g_free(c);
      }
      static_cast<Estado*>(d)->pedidos.push_back(std::move(p));
    }), dado);
  }

  static void aoPedir(SoupServer*, SoupServerMessage* msg, const char*, GHashTable*,
                      gpointer dado) {
    auto* e = static_cast<Estado*>(dado);
    PedidoAoServico p = lido(msg);
    SoupMessageBody* corpo = soup_server_message_get_request_body(msg);
    if (corpo && corpo->length > 0) p.corpo.assign(corpo->data, static_cast<std::size_t>(corpo->length));
    e->pedidos.push_back(p);

    RespostaDoServico r;
    const Manipulador* porPrefixo = nullptr;
    const ManipuladorComEspera* comEspera = nullptr;
    std::size_t maisLongo = 0;
    for (const auto& [chave, m] : e->prefixos)
      if (chave.first == p.metodo && p.caminho.starts_with(chave.second) && chave.second.size() >= maisLongo) {
        porPrefixo = &m;
        maisLongo = chave.second.size();
      }
    for (const auto& [chave, m] : e->prefixosComEspera)
      if (chave.first == p.metodo && p.caminho.starts_with(chave.second) && chave.second.size() >= maisLongo) {
        comEspera = &m;
        porPrefixo = nullptr;
        maisLongo = chave.second.size();
      }
    if (auto rota = e->rotas.find({p.metodo, p.caminho}); rota != e->rotas.end()) {
      r = rota->second(p);
    } else if (comEspera) {
      auto pendente = std::make_shared<RespostaPendente>(msg);
      std::optional<RespostaDoServico> agora = (*comEspera)(p, pendente);
      if (!agora) {
        std::erase_if(e->pendentes, [](const auto& w) { return w.expired(); });
        e->pendentes.push_back(pendente);
        pendente->reter();
        return;
      }
      pendente->largar();
      r = std::move(*agora);
    } else if (porPrefixo) {
      r = (*porPrefixo)(p);
    } else if (e->outros) {
      r = e->outros(p);
    } else {
      r = {404, R"({"error":{"message":"not found","type":"not_found"}})"};
    }

    if (e->retidas.contains({p.metodo, p.caminho})) {
      soup_server_message_pause(msg);
      e->esperando.push_back({SOUP_SERVER_MESSAGE(g_object_ref(msg)), std::move(r)});
      return;
    }
    if (r.atraso.count() <= 0) {
      aplicar(msg, r);
      return;
    }
    auto a = std::make_unique<Adiada>(Adiada{e, SOUP_SERVER_MESSAGE(g_object_ref(msg)), std::move(r)});
    soup_server_message_pause(msg);
    a->fonte = g_timeout_add(static_cast<guint>(a->resposta.atraso.count()), [](gpointer d) -> gboolean {
      auto* a = static_cast<Adiada*>(d);
      a->fonte = 0;
      aplicar(a->msg, a->resposta);
      soup_server_message_unpause(a->msg);
      a->estado->soltar(a); // frees `a`
      return G_SOURCE_REMOVE;
    }, a.get());
    e->adiadas.push_back(std::move(a));
  }
};

ServicoDeConta::ServicoDeConta() : e_(std::make_unique<Estado>()) { ouvir(nullptr); }

void ServicoDeConta::ouvir(GTlsCertificate* certificado) {
  e_->servidor = certificado ? soup_server_new("tls-certificate", certificado, nullptr) : soup_server_new(nullptr, nullptr);
  GError* erro = nullptr;
  const auto opcoes = static_cast<SoupServerListenOptions>(SOUP_SERVER_LISTEN_IPV4_ONLY |
                                                           (certificado ? SOUP_SERVER_LISTEN_HTTPS : 0));
  if (!soup_server_listen_local(e_->servidor, 0, opcoes, &erro)) {
    std::string m = erro->message;
    g_error_free(erro);
    g_object_unref(e_->servidor);
    throw std::runtime_error("fake account service: " + m);
  }
  soup_server_add_handler(e_->servidor, nullptr, &Estado::aoPedir, e_.get(), nullptr);
  g_signal_connect(e_->servidor, "request-started", G_CALLBACK(&Estado::aoComecar), e_.get());
  GSList* uris = soup_server_get_uris(e_->servidor);
  auto* uri = static_cast<GUri*>(uris->data);
  e_->endereco = std::string(certificado ? "https" : "http") + "://127.0.0.1:" + std::to_string(g_uri_get_port(uri));
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
}

ServicoDeConta::~ServicoDeConta() {
  for (auto& w : e_->pendentes)
    if (auto pendente = w.lock()) pendente->largar();
  ponte_.reset(); // its held polls go before the server
  filaDeMensagens_.reset();
  for (auto& a : e_->adiadas) {
    if (a->fonte) g_source_remove(a->fonte);
    g_object_unref(a->msg);
  }
  e_->adiadas.clear();
  for (auto& r : e_->esperando) g_object_unref(r.msg);
  e_->esperando.clear();
  soup_server_disconnect(e_->servidor);
  g_object_unref(e_->servidor);
  if (!e_->pastaTls.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(e_->pastaTls, ec);
  }
}

const std::string& ServicoDeConta::endereco() const { return e_->endereco; }

ServicoDeConta::ServicoDeConta(ComTls) : e_(std::make_unique<Estado>()) {
  gchar* p = g_dir_make_tmp("servico-tls-XXXXXX", nullptr);
  if (!p) throw std::runtime_error("fake account service: no temporary folder");
  e_->pastaTls = p;
  g_free(p);
  e_->certificado = e_->pastaTls + "/certificado.pem";
  e_->chave = e_->pastaTls + "/chave.pem";
  // Self-signed, so the certificate is its own CA; IP 127.0.0.1 is its name.
  const std::string gerar = "openssl req -x509 -newkey rsa:2048 -nodes -keyout '" + e_->chave + "' -out '" +
                            e_->certificado +
                            "' -days 1 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 >/dev/null 2>&1";
  GError* erro = nullptr;
  GTlsCertificate* certificado = std::system(gerar.c_str()) == 0 ? g_tls_certificate_new_from_files(
                                                                       e_->certificado.c_str(), e_->chave.c_str(), &erro)
                                                                 : nullptr;
  if (!certificado) {
    // No destructor runs for a constructor that throws.
    std::error_code ec;
    std::filesystem::remove_all(e_->pastaTls, ec);
    std::string m = erro ? erro->message : "openssl made no certificate";
    g_clear_error(&erro);
    throw std::runtime_error("fake account service: " + m);
  }
  ouvir(certificado);
  g_object_unref(certificado);
}

const std::string& ServicoDeConta::arquivoDoCertificado() const { return e_->certificado; }
const std::string& ServicoDeConta::arquivoDaChave() const { return e_->chave; }

SoupSession* ServicoDeConta::sessaoQueConfia() const {
  SoupSession* sessao = soup_session_new();
  if (e_->certificado.empty()) return sessao;
  if (GTlsDatabase* confianca = g_tls_file_database_new(e_->certificado.c_str(), nullptr)) {
    soup_session_set_tls_database(sessao, confianca);
    g_object_unref(confianca);
  }
  return sessao;
}

SoupServer* ServicoDeConta::servidorSoup() const { return e_->servidor; }
void ServicoDeConta::guardarPedido(PedidoAoServico pedido) { e_->pedidos.push_back(std::move(pedido)); }

void ServicoDeConta::responder(const std::string& metodo, const std::string& caminho,
                               RespostaDoServico resposta) {
  responder(metodo, caminho, [resposta](const PedidoAoServico&) { return resposta; });
}

void ServicoDeConta::responder(const std::string& metodo, const std::string& caminho,
                               Manipulador manipulador) {
  e_->rotas[{metodo, caminho}] = std::move(manipulador);
}

void ServicoDeConta::responderPorPrefixo(const std::string& metodo, const std::string& prefixo,
                                         Manipulador manipulador) {
  e_->prefixos[{metodo, prefixo}] = std::move(manipulador);
}

void ServicoDeConta::responderOutros(Manipulador manipulador) { e_->outros = std::move(manipulador); }

void ServicoDeConta::responderComEsperaPorPrefixo(const std::string& metodo, const std::string& prefixo,
                                                  ManipuladorComEspera manipulador) {
  e_->prefixosComEspera[{metodo, prefixo}] = std::move(manipulador);
}

ServicoDeConta::RespostaPendente::RespostaPendente(SoupServerMessage* msg)
    : msg_(SOUP_SERVER_MESSAGE(g_object_ref(msg))) {}

ServicoDeConta::RespostaPendente::~RespostaPendente() {
  if (retida_) responder({503, R"({"error":{"message":"a espera acabou sem resposta","type":"indisponivel"}})"});
  largar();
}

namespace {
// The client closed its end; what it sent and we have not read yet keeps it in.
bool clienteSaiu(GSocket* s) {
  char c;
  const ssize_t n = recv(g_socket_get_fd(s), &c, 1, MSG_PEEK | MSG_DONTWAIT);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return false;
  return n <= 0;
}
} // namespace

bool ServicoDeConta::RespostaPendente::clienteEspera() const {
  if (!msg_) return false;
  GSocket* s = soup_server_message_get_socket(msg_);
  return !s || !clienteSaiu(s);
}

void ServicoDeConta::RespostaPendente::reter() {
  if (!msg_ || retida_) return;
  retida_ = true;
  soup_server_message_pause(msg_);
  // The server finishes the message itself when its connection breaks.
  g_signal_connect(msg_, "finished", G_CALLBACK(+[](SoupServerMessage*, gpointer d) {
    static_cast<RespostaPendente*>(d)->largar();
  }), this);
  GSocket* s = soup_server_message_get_socket(msg_);
  if (!s) return;
  vigia_ = g_socket_create_source(s, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), nullptr);
  GSocketSourceFunc aoMexer = [](GSocket* s, GIOCondition, gpointer d) -> gboolean {
    if (!clienteSaiu(s)) return G_SOURCE_CONTINUE;
    // The client left: the server ends the reply on the dead socket.
    auto* r = static_cast<RespostaPendente*>(d);
    g_source_unref(r->vigia_);
    r->vigia_ = nullptr;
    r->responder({499, "{}"});
    return G_SOURCE_REMOVE;
  };
  g_source_set_callback(vigia_, G_SOURCE_FUNC(aoMexer), this, nullptr);
  g_source_attach(vigia_, g_main_context_get_thread_default());
}

void ServicoDeConta::RespostaPendente::responder(const RespostaDoServico& resposta) {
  if (!msg_) return;
  SoupServerMessage* msg = SOUP_SERVER_MESSAGE(g_object_ref(msg_));
  const bool retida = retida_;
  largar();
  Estado::aplicar(msg, resposta);
  if (retida) soup_server_message_unpause(msg);
  g_object_unref(msg);
}

void ServicoDeConta::RespostaPendente::largar() {
  if (vigia_) {
    g_source_destroy(vigia_);
    g_source_unref(vigia_);
    vigia_ = nullptr;
  }
  if (!msg_) return;
  g_signal_handlers_disconnect_by_data(msg_, this);
  g_object_unref(msg_);
  msg_ = nullptr;
  retida_ = false;
}

void ServicoDeConta::atenderNuvemDaCasa(const std::string& baseUrl, const std::string& token) {
  auto texto = [](const std::string& v) {
    std::string r = "\"";
    for (char c : v) {
      if (c == '"' || c == '\\') r += '\\';
      r += c;
    }
    return r + "\"";
  };
  responder("GET", "/zu/nuvem",
            RespostaDoServico{200, "{\"base_url\":" + texto(baseUrl) + ",\"token\":" + texto(token) + "}"});
  responder("POST", "/zu/uso", RespostaDoServico{200, "{}"});
}

void ServicoDeConta::atenderAvisos(const std::string& identidade, RespostaDoServico nova, RespostaDoServico antiga) {
  responder("POST", "/zu/conversations/" + identidade + "/aviso-encaminhar", std::move(nova));
  responder("POST", "/zu/conversations/" + identidade + "/aviso-resposta", std::move(antiga));
}

void ServicoDeConta::reterRespostas(const std::string& metodo, const std::string& caminho) {
  e_->retidas.insert({metodo, caminho});
}

int ServicoDeConta::respostasRetidas() const { return static_cast<int>(e_->esperando.size()); }

void ServicoDeConta::soltarRespostas() {
  e_->retidas.clear();
  auto esperando = std::move(e_->esperando);
  e_->esperando.clear();
  for (auto& r : esperando) {
    Estado::aplicar(r.msg, r.resposta);
    soup_server_message_unpause(r.msg);
    g_object_unref(r.msg);
  }
}

const std::vector<PedidoAoServico>& ServicoDeConta::pedidos() const { return e_->pedidos; }

void ServicoDeConta::esquecerPedidos() { e_->pedidos.clear(); }

} // namespace fakes

// ---- the event stream ----

namespace fakes {

struct ServicoDeConta::FluxoDeEventos {
  ServicoDeConta* servico = nullptr;
  int conexoes = 0;
  // One open stream; its message is referenced until it ends.
  struct Aberto {
    FluxoDeEventos* dono = nullptr;
    SoupServerMessage* msg = nullptr;
    GSource* vigia = nullptr; // notices the client hanging up while the reply is paused
  };
  std::vector<std::unique_ptr<Aberto>> abertos;

  ~FluxoDeEventos() {
    while (!abertos.empty()) soltar(abertos.back().get());
  }

  void soltar(Aberto* a) {
    for (auto it = abertos.begin(); it != abertos.end(); ++it) {
      if (it->get() != a) continue;
      auto dono = std::move(*it);
      abertos.erase(it);
      if (dono->vigia) {
        g_source_destroy(dono->vigia);
        g_source_unref(dono->vigia);
      }
      g_signal_handlers_disconnect_by_data(dono->msg, dono.get());
      g_object_unref(dono->msg);
      return;
    }
  }

  void escrever(const std::string& bytes) {
    for (auto& a : abertos) {
      soup_message_body_append(soup_server_message_get_response_body(a->msg), SOUP_MEMORY_COPY, bytes.data(),
                               bytes.size());
      soup_server_message_unpause(a->msg);
    }
  }

  static void vigiar(Aberto* a) {
    GSocket* s = soup_server_message_get_socket(a->msg);
    if (!s) return;
    a->vigia = g_socket_create_source(s, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), nullptr);
    GSocketSourceFunc aoMexer = [](GSocket* s, GIOCondition, gpointer d) -> gboolean {
      auto* a = static_cast<Aberto*>(d);
      char c;
      ssize_t n = recv(g_socket_get_fd(s), &c, 1, MSG_PEEK | MSG_DONTWAIT);
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return G_SOURCE_CONTINUE;
      if (n > 0) return G_SOURCE_CONTINUE;
      // The client left: let the server end the reply on the dead socket.
      g_source_unref(a->vigia);
      a->vigia = nullptr;
      SoupServerMessage* msg = a->msg;
      FluxoDeEventos* dono = a->dono;
      g_object_ref(msg);
      dono->soltar(a);
      soup_message_body_complete(soup_server_message_get_response_body(msg));
      soup_server_message_unpause(msg);
      g_object_unref(msg);
      return G_SOURCE_REMOVE;
    };
    g_source_set_callback(a->vigia, G_SOURCE_FUNC(aoMexer), a, nullptr);
    g_source_attach(a->vigia, g_main_context_get_thread_default());
  }

  static void aoPedir(SoupServer*, SoupServerMessage* msg, const char*, GHashTable*, gpointer dado) {
    auto* f = static_cast<FluxoDeEventos*>(dado);
    f->servico->e_->pedidos.push_back(Estado::lido(msg));
    if (g_strcmp0(soup_server_message_get_method(msg), "GET") != 0) {
      Estado::aplicar(msg, {405, R"({"error":{"message":"method not allowed"}})"});
      return;
    }
    ++f->conexoes;
    soup_server_message_set_status(msg, 200, nullptr);
    SoupMessageHeaders* h = soup_server_message_get_response_headers(msg);
    soup_message_headers_replace(h, "Content-Type", "text/event-stream");
    soup_message_headers_set_encoding(h, SOUP_ENCODING_CHUNKED);
    auto a = std::make_unique<Aberto>(Aberto{f, SOUP_SERVER_MESSAGE(g_object_ref(msg))});
    g_signal_connect(msg, "finished", G_CALLBACK(+[](SoupServerMessage*, gpointer d) {
      auto* a = static_cast<Aberto*>(d);
      a->dono->soltar(a);
    }), a.get());
    vigiar(a.get());
    f->abertos.push_back(std::move(a));
    // The head goes out now; the body waits for what the test pushes.
    soup_server_message_unpause(msg);
  }
};

void ServicoDeConta::abrirFluxoDeEventos(const std::string& caminho) {
  if (!fluxo_) {
    fluxo_ = std::make_unique<FluxoDeEventos>();
    fluxo_->servico = this;
  }
  soup_server_add_handler(e_->servidor, caminho.c_str(), &FluxoDeEventos::aoPedir, fluxo_.get(), nullptr);
}

void ServicoDeConta::empurrarEvento(const std::string& nome, const std::string& dados) {
  std::string bytes;
  if (!nome.empty()) bytes += "event: " + nome + "\n";
  bytes += "data: " + dados + "\n\n";
  empurrarNoFluxo(bytes);
}

void ServicoDeConta::empurrarNoFluxo(const std::string& bytes) {
  if (fluxo_ && !bytes.empty()) fluxo_->escrever(bytes);
}

void ServicoDeConta::fecharFluxoDeEventos() {
  if (!fluxo_) return;
  while (!fluxo_->abertos.empty()) {
    SoupServerMessage* msg = SOUP_SERVER_MESSAGE(g_object_ref(fluxo_->abertos.back()->msg));
    fluxo_->soltar(fluxo_->abertos.back().get());
    soup_message_body_complete(soup_server_message_get_response_body(msg));
    soup_server_message_unpause(msg);
    g_object_unref(msg);
  }
}

int ServicoDeConta::conexoesDoFluxo() const { return fluxo_ ? fluxo_->conexoes : 0; }

int ServicoDeConta::fluxosAbertos() const { return fluxo_ ? static_cast<int>(fluxo_->abertos.size()) : 0; }

} // namespace fakes
