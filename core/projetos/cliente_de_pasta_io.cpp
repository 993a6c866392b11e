#include "core/projetos/cliente_de_pasta_io.hpp"

#include <gio/gio.h>

#include <memory>

#include "base/cancelamento.hpp"

namespace zerezi::cliente_de_pasta_io {

using namespace std::chrono_literals;
using RelogioDoPedido = std::chrono::steady_clock;

namespace {

constexpr std::chrono::milliseconds kAbrirConexao{6000};

// Cancels `token` once `limite` passes; remembers that it did.
class Vencimento {
public:
  Vencimento(std::chrono::milliseconds limite, base::Cancelamento token) : token_(std::move(token)) {
    const auto ms = std::max<std::int64_t>(limite.count(), 0);
    id_ = g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(ms), &Vencimento::vencer, this, nullptr);
  }
  ~Vencimento() {
    if (id_) g_source_remove(id_);
  }
  Vencimento(const Vencimento&) = delete;
  Vencimento& operator=(const Vencimento&) = delete;
  bool venceu() const noexcept { return venceu_; }

private:
  static gboolean vencer(gpointer p) {
    auto* v = static_cast<Vencimento*>(p);
    v->id_ = 0;
    v->venceu_ = true;
    v->token_.cancelar();
    return G_SOURCE_REMOVE;
  }
  base::Cancelamento token_;
  guint id_ = 0;
  bool venceu_ = false;
};

// Watches the opening of the connection: the connect limit, and whether a
// connection was made at all (a failure before that is a failure to reach).
struct VigiaDaConexao {
  base::Cancelamento token;
  guint fonte = 0;
  bool conectou = false;
  bool esgotou = false;

  explicit VigiaDaConexao(base::Cancelamento t) : token(std::move(t)) {}
  ~VigiaDaConexao() { parar(); }
  void parar() {
    if (fonte) g_source_remove(std::exchange(fonte, 0));
  }

  static void aoEvento(SoupMessage*, GSocketClientEvent evento, GIOStream*, gpointer dado) {
    auto* v = static_cast<VigiaDaConexao*>(dado);
    const bool abrindo = evento == G_SOCKET_CLIENT_RESOLVING || evento == G_SOCKET_CLIENT_CONNECTING;
    if (abrindo && !v->fonte && !v->conectou) {
      v->fonte = g_timeout_add(static_cast<guint>(kAbrirConexao.count()), +[](gpointer d) -> gboolean {
        auto* vi = static_cast<VigiaDaConexao*>(d);
        vi->fonte = 0;
        vi->esgotou = true;
        vi->token.cancelar();
        return G_SOURCE_REMOVE;
      }, v);
    } else if (evento == G_SOCKET_CLIENT_CONNECTED) {
      v->conectou = true;
      v->parar();
    }
  }
};

bool caractereLivre(unsigned char c) {
  return g_ascii_isalnum(c) || c == '*' || c == '-' || c == '.' || c == '_';
}

std::string codificar(const std::string& s) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string r;
  for (unsigned char c : s) {
    if (caractereLivre(c)) {
      r += static_cast<char>(c);
    } else if (c == ' ') {
      r += '+';
    } else {
      r += '%';
      r += kHex[c >> 4];
      r += kHex[c & 15];
    }
  }
  return r;
}

} // namespace

SoupSession* novaSessao() { return soup_session_new(); }

std::string mensagemDoErro(GError* erro) {
  std::string m = erro && erro->message ? erro->message : "erro desconhecido";
  if (erro) g_error_free(erro);
  return m;
}

std::string url(const std::string& host, int porta, const std::string& caminho,
                const std::vector<std::pair<std::string, std::string>>& consulta) {
  std::string u = "http://" + host + ":" + std::to_string(porta) + caminho;
  char separador = '?';
  for (const auto& [nome, valor] : consulta) {
    u += separador;
    u += codificar(nome) + "=" + codificar(valor);
    separador = '&';
  }
  return u;
}

base::Tarefa<ClienteDePasta::Resposta> enviar(SoupSession* sessao, std::string host, int porta, ClienteDePasta::Pedido pedido) {
  const auto inicio = RelogioDoPedido::now();
  const std::string endereco = url(host, porta, pedido.caminho, pedido.consulta);
  base::ObjetoG<SoupMessage> msg(soup_message_new(pedido.metodo.c_str(), endereco.c_str()));
  if (!msg) throw std::invalid_argument("endereço inválido: " + endereco);
  if (pedido.chave)
    soup_message_headers_replace(soup_message_get_request_headers(msg.get()), "authorization",
                                 ("Bearer " + *pedido.chave).c_str());
  if (pedido.corpo) {
    auto* guardado = new std::string(std::move(*pedido.corpo));
    GBytes* b = g_bytes_new_with_free_func(guardado->data(), guardado->size(),
                                           [](gpointer p) { delete static_cast<std::string*>(p); }, guardado);
    soup_message_set_request_body_from_bytes(msg.get(), pedido.tipo, b);
    g_bytes_unref(b);
  }
  base::Cancelamento token;
  auto vigia = std::make_unique<VigiaDaConexao>(token);
  const gulong sinal = g_signal_connect(msg.get(), "network-event", G_CALLBACK(&VigiaDaConexao::aoEvento), vigia.get());
  struct Desligar {
    SoupMessage* m;
    gulong s;
    ~Desligar() { g_signal_handler_disconnect(m, s); }
  } desligar{msg.get(), sinal};

  const auto gasto = std::chrono::duration_cast<std::chrono::milliseconds>(RelogioDoPedido::now() - inicio);
  const auto limite = pedido.limiteTotal ? *pedido.limiteTotal - gasto : pedido.limiteResposta;
  if (limite <= 0ms) throw PrazoDaPastaEsgotado("pasta_response_timeout");
  Vencimento prazo(limite, token);
  // Held across the wait: the client that owns the session may be freed before the answer comes.
  auto viva = base::ObjetoG<SoupSession>::referenciar(sessao);
  SoupSession* s = viva.get();
  SoupMessage* m = msg.get();
  auto iniciar = [s, m](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
    soup_session_send_async(s, m, G_PRIORITY_DEFAULT, c, cb, d);
  };
  GInputStream* corpo = nullptr;
  GError* erro = nullptr;
  try {
    auto chamada = base::gio(iniciar, token);
    base::ResultadoGio r = co_await chamada;
    corpo = soup_session_send_finish(s, r, &erro);
  } catch (const base::TarefaCancelada&) {
    if (vigia->esgotou) throw FalhaDeConexao("connect timeout");
    if (prazo.venceu()) throw PrazoDaPastaEsgotado("pasta_response_timeout");
    throw;
  }
  if (!corpo) {
    if (vigia->esgotou) {
      if (erro) g_error_free(erro);
      throw FalhaDeConexao("connect timeout");
    }
    if (prazo.venceu()) {
      if (erro) g_error_free(erro);
      throw PrazoDaPastaEsgotado("pasta_response_timeout");
    }
    const bool alcancou = vigia->conectou;
    std::string texto = mensagemDoErro(erro);
    if (!alcancou) throw FalhaDeConexao(texto);
    throw std::runtime_error(texto);
  }
  ClienteDePasta::Resposta resposta;
  resposta.status = static_cast<int>(soup_message_get_status(m));
  resposta.corpo.reset(corpo);
  resposta.msg = std::move(msg);
  resposta.sessao = std::move(viva);
  co_return resposta;
}

base::Tarefa<std::string> lerCorpo(ClienteDePasta::Resposta& resposta, LimitesDoCorpo limites) {
  std::string tudo;
  GInputStream* corpo = resposta.corpo.get();
  for (;;) {
    std::optional<std::chrono::milliseconds> resta;
    if (limites.fim) {
      resta = std::chrono::duration_cast<std::chrono::milliseconds>(*limites.fim - RelogioDoPedido::now());
      if (*resta <= 0ms) throw PrazoDaPastaEsgotado(limites.codigoDoPrazo);
    }
    base::Cancelamento token;
    std::optional<Vencimento> prazo;
    if (resta) prazo.emplace(*resta, token);
    auto iniciar = [corpo](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
      g_input_stream_read_bytes_async(corpo, 65536, G_PRIORITY_DEFAULT, c, cb, d);
    };
    GBytes* lido = nullptr;
    GError* erro = nullptr;
    try {
      auto chamada = base::gio(iniciar, token);
      base::ResultadoGio r = co_await chamada;
      lido = g_input_stream_read_bytes_finish(corpo, r, &erro);
    } catch (const base::TarefaCancelada&) {
      if (prazo && prazo->venceu()) throw PrazoDaPastaEsgotado(limites.codigoDoPrazo);
      throw;
    }
    if (!lido) {
      if (resposta.fechado && *resposta.fechado) {
        g_clear_error(&erro);
        falhaDaPastaFechada();
      }
      throw std::runtime_error(mensagemDoErro(erro));
    }
    gsize n = 0;
    const char* p = static_cast<const char*>(g_bytes_get_data(lido, &n));
    if (n == 0) {
      g_bytes_unref(lido);
      break;
    }
    if (limites.maxBytes && tudo.size() + n > *limites.maxBytes) {
      g_bytes_unref(lido);
      if (limites.acimaDoLimite) limites.acimaDoLimite();
      throw std::runtime_error("limit");
    }
    tudo.append(p, n);
    g_bytes_unref(lido);
  }
  co_return tudo;
}

base::Tarefa<void> pararCorpo(ClienteDePasta::Resposta& resposta) {
  GInputStream* corpo = resposta.corpo.get();
  if (!corpo || g_input_stream_is_closed(corpo)) co_return;
  base::Cancelamento token;
  Vencimento prazo(1000ms, token);
  auto iniciar = [corpo](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
    g_input_stream_close_async(corpo, G_PRIORITY_DEFAULT, c, cb, d);
  };
  try {
    auto chamada = base::gio(iniciar, token);
    base::ResultadoGio r = co_await chamada;
    g_input_stream_close_finish(corpo, r, nullptr);
  } catch (const base::TarefaCancelada&) {
    if (!prazo.venceu()) throw;
  }
}

} // namespace zerezi::cliente_de_pasta_io

namespace zerezi {

std::string ClienteDePasta::Resposta::cabecalho(const char* nome) const {
  const char* v = soup_message_headers_get_one(soup_message_get_response_headers(msg.get()), nome);
  return v ? v : "";
}

std::optional<std::int64_t> ClienteDePasta::Resposta::tamanhoDeclarado() const {
  SoupMessageHeaders* h = soup_message_get_response_headers(msg.get());
  if (soup_message_headers_get_encoding(h) != SOUP_ENCODING_CONTENT_LENGTH) return std::nullopt;
  return static_cast<std::int64_t>(soup_message_headers_get_content_length(h));
}

} // namespace zerezi
