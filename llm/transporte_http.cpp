#include "llm/transporte_http.hpp"

#include <memory>

#include <libsoup/soup.h>

#include "base/cancelamento.hpp"
#include "base/texto.hpp"
#include "llm/llm_exception.hpp"

namespace zerezi::transporte {

namespace {

struct Unref {
  void operator()(gpointer p) const { g_object_unref(p); }
};

// A client made for one request, closed on every path.
struct Cliente {
  SoupSession* sessao = soup_session_new();
  ~Cliente() {
    soup_session_abort(sessao);
    g_object_unref(sessao);
  }
};

std::string hostDe(SoupMessage* msg) {
  GUri* uri = soup_message_get_uri(msg);
  const char* h = uri ? g_uri_get_host(uri) : nullptr;
  return h ? h : "";
}

[[noreturn]] void lancarFalhaDeEnvio(GError* erro, SoupMessage* msg) {
  std::unique_ptr<GError, decltype(&g_error_free)> guarda(erro, &g_error_free);
  const std::string host = hostDe(msg);
  if (erro->domain == G_TLS_ERROR) {
    throw LlmException("Falha de TLS ao conectar. Certificado inválido não é aceito.", {.tipo = "rede"});
  }
  if (erro->domain == G_IO_ERROR || erro->domain == G_RESOLVER_ERROR) {
    throw LlmException("Sem conexão com " + (host.empty() ? std::string("o servidor") : host) + ": " + erro->message,
                       {.tipo = "rede"});
  }
  std::string m = erro->message;
  if (!host.empty()) m += " (" + host + ")";
  throw LlmException(m, {.tipo = "rede"});
}

} // namespace

base::Tarefa<std::string> enviarELer(SoupSession* sessao, SoupMessage* m, std::chrono::milliseconds limite,
                                     base::Cancelamento fim, const char* textoDoPrazo) {
  // The limit and the caller's cancellation both end the exchange through one token.
  bool esgotado = false;
  struct DadosDoRelogio {
    base::Cancelamento fim;
    bool* esgotado;
    guint id = 0;
  };
  DadosDoRelogio dados{fim, &esgotado};
  struct Relogio {
    DadosDoRelogio* d;
    ~Relogio() {
      if (d->id) g_source_remove(d->id);
    }
  } relogio{&dados};
  dados.id = g_timeout_add_full(
      G_PRIORITY_DEFAULT, static_cast<guint>(limite.count()),
      [](gpointer p) -> gboolean {
        auto* d = static_cast<DadosDoRelogio*>(p);
        *d->esgotado = true;
        d->id = 0;
        d->fim.cancelar();
        return G_SOURCE_REMOVE;
      },
      &dados, nullptr);

  auto iniciar = [sessao, m](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
    soup_session_send_and_read_async(sessao, m, G_PRIORITY_DEFAULT, c, cb, d);
  };
  std::string texto;
  try {
    auto chamada = base::gio(iniciar, fim);
    base::ResultadoGio resultado = co_await chamada;
    GError* erro = nullptr;
    GBytes* lido = soup_session_send_and_read_finish(sessao, resultado, &erro);
    if (!lido) lancarFalhaDeEnvio(erro, m);
    gsize n = 0;
    const char* p = static_cast<const char*>(g_bytes_get_data(lido, &n));
    texto.assign(p ? p : "", n);
    g_bytes_unref(lido);
  } catch (const base::TarefaCancelada&) {
    if (!esgotado) throw;
    throw LlmException(textoDoPrazo);
  }
  co_return texto;
}

std::string semBarrasNoFim(std::string_view base) {
  std::string b = base::aparar(base);
  while (!b.empty() && b.back() == '/') b.pop_back();
  return b;
}

base::Tarefa<RespostaHttp> pedirTexto(std::string metodo, std::string endereco, Cabecalhos cabecalhos,
                                      std::chrono::milliseconds limite) {
  Cliente cliente;
  std::unique_ptr<SoupMessage, Unref> msg(soup_message_new(metodo.c_str(), endereco.c_str()));
  if (!msg) throw LlmException("Endereço inválido: " + endereco, {.tipo = "rede"});
  SoupMessageHeaders* saida = soup_message_get_request_headers(msg.get());
  for (const auto& [n, v] : cabecalhos) soup_message_headers_replace(saida, n.c_str(), v.c_str());

  RespostaHttp r;
  auto envio = enviarELer(cliente.sessao, msg.get(), limite);
  r.corpo = co_await std::move(envio);
  r.status = static_cast<int>(soup_message_get_status(msg.get()));
  co_return r;
}

} // namespace zerezi::transporte
