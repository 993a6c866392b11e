#include "tests/fakes/servico_de_conta.hpp"

#include <stdexcept>

#include <libsoup/soup.h>

namespace fakes {

std::optional<std::string> PedidoAoServico::cabecalho(const std::string& nome) const {
  for (const auto& [n, v] : cabecalhos) {
    if (g_ascii_strcasecmp(n.c_str(), nome.c_str()) == 0) return v;
  }
  return std::nullopt;
}

struct ServicoDeConta::Estado {
  SoupServer* servidor = nullptr;
  std::string endereco;
  std::map<std::pair<std::string, std::string>, Manipulador> rotas;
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

  static void aplicar(SoupServerMessage* msg, const RespostaDoServico& r) {
    SoupMessageHeaders* h = soup_server_message_get_response_headers(msg);
    bool temTipo = false;
    for (const auto& [n, v] : r.cabecalhos) {
      soup_message_headers_replace(h, n.c_str(), v.c_str());
      if (g_ascii_strcasecmp(n.c_str(), "Content-Type") == 0) temTipo = true;
    }
    soup_server_message_set_status(msg, r.status, nullptr);
    soup_server_message_set_response(msg, temTipo ? nullptr : "application/json", SOUP_MEMORY_COPY,
                                     r.corpo.data(), r.corpo.size());
  }

  void soltar(Adiada* a) {
    for (auto it = adiadas.begin(); it != adiadas.end(); ++it) {
      if (it->get() == a) {
        adiadas.erase(it);
        return;
      }
    }
  }

  static PedidoAoServico lido(SoupServerMessage* msg) {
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
    if (auto rota = e->rotas.find({p.metodo, p.caminho}); rota != e->rotas.end()) {
      r = rota->second(p);
    } else if (e->outros) {
      r = e->outros(p);
    } else {
      r = {404, R"({"error":{"message":"not found","type":"not_found"}})"};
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

ServicoDeConta::ServicoDeConta() : e_(std::make_unique<Estado>()) {
  e_->servidor = soup_server_new(nullptr, nullptr);
  GError* erro = nullptr;
  if (!soup_server_listen_local(e_->servidor, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &erro)) {
    std::string m = erro->message;
    g_error_free(erro);
    g_object_unref(e_->servidor);
    throw std::runtime_error("fake account service: " + m);
  }
  soup_server_add_handler(e_->servidor, nullptr, &Estado::aoPedir, e_.get(), nullptr);
  g_signal_connect(e_->servidor, "request-started", G_CALLBACK(&Estado::aoComecar), e_.get());
  GSList* uris = soup_server_get_uris(e_->servidor);
  auto* uri = static_cast<GUri*>(uris->data);
  e_->endereco = "http://127.0.0.1:" + std::to_string(g_uri_get_port(uri));
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
}

ServicoDeConta::~ServicoDeConta() {
  for (auto& a : e_->adiadas) {
    if (a->fonte) g_source_remove(a->fonte);
    g_object_unref(a->msg);
  }
  e_->adiadas.clear();
  soup_server_disconnect(e_->servidor);
  g_object_unref(e_->servidor);
}

const std::string& ServicoDeConta::endereco() const { return e_->endereco; }

void ServicoDeConta::responder(const std::string& metodo, const std::string& caminho,
                               RespostaDoServico resposta) {
  responder(metodo, caminho, [resposta](const PedidoAoServico&) { return resposta; });
}

void ServicoDeConta::responder(const std::string& metodo, const std::string& caminho,
                               Manipulador manipulador) {
  e_->rotas[{metodo, caminho}] = std::move(manipulador);
}

void ServicoDeConta::responderOutros(Manipulador manipulador) { e_->outros = std::move(manipulador); }

const std::vector<PedidoAoServico>& ServicoDeConta::pedidos() const { return e_->pedidos; }

void ServicoDeConta::esquecerPedidos() { e_->pedidos.clear(); }

} // namespace fakes
