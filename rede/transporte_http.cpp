#include "rede/transporte_http.hpp"

#include <algorithm>
#include <cstring>
#include <memory>

#include <libsoup/soup.h>

#include "base/cancelamento.hpp"
#include "base/texto.hpp"
#include "rede/llm_exception.hpp"

namespace zerezi::transporte {

namespace {

std::string hostDe(SoupMessage* msg) {
  GUri* uri = soup_message_get_uri(msg);
  const char* h = uri ? g_uri_get_host(uri) : nullptr;
  return h ? h : "";
}

// GIO words a socket failure as "Could not connect to <address>: <system's
// message>"; the address is already named in our text, so only the system's
// part is kept.
std::string mensagemDoSistema(const char* m) {
  std::string_view v(m ? m : "");
  const auto corte = v.rfind(": ");
  if (corte != std::string_view::npos && corte + 2 < v.size()) v.remove_prefix(corte + 2);
  return std::string(v);
}

[[noreturn]] void lancarFalhaDeEnvio(GError* erro, SoupMessage* msg) {
  std::unique_ptr<GError, decltype(&g_error_free)> guarda(erro, &g_error_free);
  const std::string host = hostDe(msg);
  if (erro->domain == G_TLS_ERROR) {
    throw LlmException("Falha de TLS ao conectar. Certificado inválido não é aceito.", {.tipo = "rede"});
  }
  if (erro->domain == G_IO_ERROR || erro->domain == G_RESOLVER_ERROR) {
    throw LlmException("Sem conexão com " + (host.empty() ? std::string("o servidor") : host) + ": " +
                           mensagemDoSistema(erro->message),
                       {.tipo = "rede"});
  }
  std::string m = erro->message;
  if (!host.empty()) m += " (" + host + ")";
  throw LlmException(m, {.tipo = "rede"});
}

} // namespace

Prazo::Prazo(std::chrono::milliseconds limite, base::Cancelamento fim) : fim_(std::move(fim)) {
  id_ = g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(limite.count()), &Prazo::vencer, this, nullptr);
}
Prazo::~Prazo() {
  if (id_) g_source_remove(id_);
}
int Prazo::vencer(void* p) {
  auto* self = static_cast<Prazo*>(p);
  self->esgotado_ = true;
  self->id_ = 0;
  self->fim_.cancelar();
  return G_SOURCE_REMOVE;
}

namespace {

// Sends `m` on `sessao` and reads the reply whole, within `limite`;
// cancelling `fim` aborts it. The status is the caller's to read on `m`.
base::Tarefa<std::string> enviarELer(SoupSession* sessao, SoupMessage* m, std::chrono::milliseconds limite,
                                     base::Cancelamento fim, const char* textoDoPrazo) {
  // The limit and the caller's cancellation both end the exchange through one token.
  Prazo prazo(limite, fim);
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
    if (!prazo.esgotado()) throw;
    throw LlmException(textoDoPrazo);
  }
  co_return texto;
}

} // namespace

std::string semBarrasNoFim(std::string_view base) {
  std::string b = base::aparar(base);
  while (!b.empty() && b.back() == '/') b.pop_back();
  return b;
}

base::Tarefa<RespostaHttp> pedirTexto(std::string metodo, std::string endereco, Cabecalhos cabecalhos,
                                      std::chrono::milliseconds limite) {
  ClienteHttp cliente;
  PedidoHttp pedido(metodo, endereco);
  pedido.cabecalhos(cabecalhos);
  auto envio = pedirTexto(cliente, pedido, limite);
  co_return co_await std::move(envio);
}

// ---- streamed requests ----

FabricaDeClientes& clienteHttp() {
  // The team inbox and an open room each hold a long poll on the same host;
  // with the library's two connections per host every other request would
  // wait behind them.
  static FabricaDeClientes fabrica = [] {
    return SOUP_SESSION(g_object_new(SOUP_TYPE_SESSION, "max-conns-per-host", 6, nullptr));
  };
  return fabrica;
}

ClienteHttp::ClienteHttp() : sessao_(clienteHttp()()) {}
ClienteHttp::ClienteHttp(std::chrono::seconds inatividade) : ClienteHttp() {
  soup_session_set_timeout(sessao_, static_cast<guint>(inatividade.count()));
}
ClienteHttp::ClienteHttp(SoupSession* compartilhado)
    : sessao_(compartilhado ? SOUP_SESSION(g_object_ref(compartilhado)) : clienteHttp()()),
      proprio_(compartilhado == nullptr) {}
std::unique_ptr<ClienteHttp> ClienteHttp::adotar(SoupSession* sessao) {
  return std::unique_ptr<ClienteHttp>(new ClienteHttp(sessao, true));
}
ClienteHttp::~ClienteHttp() {
  if (proprio_) soup_session_abort(sessao_);
  g_object_unref(sessao_);
}
std::unique_ptr<ClienteHttp> newClient() { return std::make_unique<ClienteHttp>(); }

PedidoHttp::PedidoHttp(const std::string& metodo, const std::string& endereco,
                       std::optional<base::Cancelamento> aborto)
    : msg_(soup_message_new(metodo.c_str(), endereco.c_str())), aborto_(std::move(aborto)) {
  if (!msg_) throw LlmException("Endereço inválido: " + endereco, {.tipo = "rede"});
}
PedidoHttp::~PedidoHttp() {
  if (msg_) g_object_unref(msg_);
}
PedidoHttp::PedidoHttp(PedidoHttp&& o) noexcept : msg_(std::exchange(o.msg_, nullptr)), aborto_(std::move(o.aborto_)) {}

void PedidoHttp::cabecalho(const std::string& nome, const std::string& valor) {
  soup_message_headers_replace(soup_message_get_request_headers(msg_), nome.c_str(), valor.c_str());
}
void PedidoHttp::cabecalhos(const Cabecalhos& lista) {
  for (const auto& [n, v] : lista) cabecalho(n, v);
}
void PedidoHttp::corpo(std::string texto, const char* tipo) {
  auto* guardado = new std::string(std::move(texto));
  GBytes* b = g_bytes_new_with_free_func(guardado->data(), guardado->size(),
                                         [](gpointer p) { delete static_cast<std::string*>(p); }, guardado);
  soup_message_set_request_body_from_bytes(msg_, tipo, b);
  g_bytes_unref(b);
}
std::string PedidoHttp::host() const { return hostDe(msg_); }
std::string PedidoHttp::caminho() const {
  const char* c = g_uri_get_path(soup_message_get_uri(msg_));
  return c ? c : "";
}

RespostaEmFluxo::RespostaEmFluxo(SoupMessage* msg, GInputStream* corpo, std::optional<base::Cancelamento> aborto)
    : msg_(static_cast<SoupMessage*>(g_object_ref(msg))), corpo_(corpo), aborto_(std::move(aborto)) {}
RespostaEmFluxo::~RespostaEmFluxo() {
  if (corpo_) g_object_unref(corpo_);
  if (msg_) g_object_unref(msg_);
}
RespostaEmFluxo::RespostaEmFluxo(RespostaEmFluxo&& o) noexcept
    : msg_(std::exchange(o.msg_, nullptr)), corpo_(std::exchange(o.corpo_, nullptr)), aborto_(std::move(o.aborto_)) {}

int RespostaEmFluxo::status() const { return static_cast<int>(soup_message_get_status(msg_)); }

std::string RespostaEmFluxo::cabecalho(const char* nome) const {
  const char* v = soup_message_headers_get_one(soup_message_get_response_headers(msg_), nome);
  return v ? v : "";
}

std::string RespostaEmFluxo::tipoDoConteudo() const {
  const char* v = soup_message_headers_get_content_type(soup_message_get_response_headers(msg_), nullptr);
  return v ? v : "";
}

base::Fluxo<std::string> RespostaEmFluxo::pedacos(std::size_t tamanho) {
  const base::Cancelamento token = aborto_ ? *aborto_ : base::Cancelamento();
  GInputStream* corpo = corpo_;
  for (;;) {
    auto iniciar = [corpo, tamanho](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
      g_input_stream_read_bytes_async(corpo, tamanho, G_PRIORITY_DEFAULT, c, cb, d);
    };
    auto leitura = base::gio(iniciar, token);
    base::ResultadoGio r = co_await leitura;
    GError* erro = nullptr;
    GBytes* lido = g_input_stream_read_bytes_finish(corpo, r, &erro);
    if (!lido) lancarFalhaDeEnvio(erro, msg_);
    gsize n = 0;
    const char* p = static_cast<const char*>(g_bytes_get_data(lido, &n));
    std::string pedaco(p ? p : "", n);
    g_bytes_unref(lido);
    if (n == 0) co_return;
    co_yield std::move(pedaco);
  }
}

base::Tarefa<std::size_t> RespostaEmFluxo::lerEm(char* destino, std::size_t n) {
  const base::Cancelamento token = aborto_ ? *aborto_ : base::Cancelamento();
  GInputStream* corpo = corpo_;
  // GIO reads into a buffer of the stream's own, which a pending read keeps
  // alive: a reader dropped mid-read leaves nothing freed to be written into.
  constexpr std::size_t kLeitura = std::size_t{1} << 20;
  auto* meio = static_cast<char*>(g_object_get_data(G_OBJECT(corpo), "zerezi-leitura"));
  if (!meio) {
    meio = static_cast<char*>(g_malloc(kLeitura));
    g_object_set_data_full(G_OBJECT(corpo), "zerezi-leitura", meio, g_free);
  }
  const std::size_t quanto = std::min(n, kLeitura);
  auto iniciar = [corpo, meio, quanto](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
    g_input_stream_read_async(corpo, meio, quanto, G_PRIORITY_DEFAULT, c, cb, d);
  };
  auto leitura = base::gio(iniciar, token);
  base::ResultadoGio r = co_await leitura;
  GError* erro = nullptr;
  const gssize lidos = g_input_stream_read_finish(corpo, r, &erro);
  if (lidos < 0) lancarFalhaDeEnvio(erro, msg_);
  if (lidos > 0) std::memcpy(destino, meio, static_cast<std::size_t>(lidos));
  co_return static_cast<std::size_t>(lidos);
}

base::Tarefa<std::string> RespostaEmFluxo::lerTudo() {
  std::string tudo;
  auto p = pedacos(65536);
  while (auto pedaco = co_await p.proximo()) tudo += *pedaco;
  co_return tudo;
}

base::Tarefa<RespostaEmFluxo> sendOrThrow(ClienteHttp& cliente, PedidoHttp& pedido, std::chrono::milliseconds limite) {
  base::Cancelamento fim = pedido.aborto() ? pedido.aborto()->filho() : base::Cancelamento();
  Prazo prazo(limite, fim);
  SoupSession* sessao = cliente.sessao();
  SoupMessage* m = pedido.msg();
  auto iniciar = [sessao, m](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
    soup_session_send_async(sessao, m, G_PRIORITY_DEFAULT, c, cb, d);
  };
  GInputStream* corpo = nullptr;
  try {
    auto chamada = base::gio(iniciar, fim);
    base::ResultadoGio resultado = co_await chamada;
    GError* erro = nullptr;
    corpo = soup_session_send_finish(sessao, resultado, &erro);
    if (!corpo) lancarFalhaDeEnvio(erro, m);
  } catch (const base::TarefaCancelada&) {
    if (!prazo.esgotado()) throw;
    throw LlmException(kTextoDemorou);
  }
  co_return RespostaEmFluxo(m, corpo, pedido.aborto());
}

base::Tarefa<RespostaHttp> pedirTexto(ClienteHttp& cliente, PedidoHttp& pedido, std::chrono::milliseconds limite,
                                      const char* textoDoPrazo) {
  base::Cancelamento fim = pedido.aborto() ? pedido.aborto()->filho() : base::Cancelamento();
  auto envio = enviarELer(cliente.sessao(), pedido.msg(), limite, fim, textoDoPrazo);
  RespostaHttp r;
  r.corpo = co_await std::move(envio);
  r.status = static_cast<int>(soup_message_get_status(pedido.msg()));
  co_return r;
}

std::size_t DivisorDeLinhas::fimDaLinha(std::string_view bytes, std::size_t i) {
  // LF is the common break: found first, then a CR only looked for before it.
  const char* inicio = bytes.data() + i;
  const std::size_t resto = bytes.size() - i;
  const void* lf = std::memchr(inicio, '\n', resto);
  const std::size_t ate = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - inicio) : resto;
  const void* cr = std::memchr(inicio, '\r', ate);
  return i + (cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - inicio) : ate);
}

std::string_view DivisorDeLinhas::valida(std::string_view linha) {
  // One U+FFFD per ill-formed subsequence.
  if (base::utf8SemReparo(linha)) return linha;
  reparo_ = base::utf8Leniente(linha);
  return reparo_;
}

std::string_view DivisorDeLinhas::juntar(std::string_view fim) {
  parcial_.append(fim);
  junta_.swap(parcial_);
  parcial_.clear();
  return junta_;
}

base::Fluxo<std::string> sseLines(RespostaEmFluxo& resposta) {
  DivisorDeLinhas divisor;
  std::vector<std::string> linhas;
  auto pedacos = resposta.pedacos();
  while (auto pedaco = co_await pedacos.proximo()) {
    linhas.clear();
    divisor.alimentar(*pedaco, linhas);
    for (auto& l : linhas) co_yield std::move(l);
  }
  linhas.clear();
  divisor.terminar(linhas);
  for (auto& l : linhas) co_yield std::move(l);
}

} // namespace zerezi::transporte
