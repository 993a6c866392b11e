// An MCP server at an address: each message is one POST whose answer comes
// back as JSON or as a server-sent-event stream.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <optional>

#include <libsoup/soup.h>

#include "base/texto.hpp"
#include "core/mcp/canal_mcp_privado.hpp"
#include "llm/transportes/registry.hpp"
#include "rede/transporte_http.hpp"

namespace zerezi::canal_mcp {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kHttpMcpSemResposta = "O servidor não devolveu resposta para o pedido.";
constexpr const char* kHttpMcpGrandeDemais = "resposta do servidor MCP passou de 4 MB";
constexpr const char* kHttpMcpFechado = "A conexão com o servidor MCP foi encerrada.";
constexpr const char* kHttpMcpSemConexao = "O servidor MCP não aceitou a conexão em 10 segundos.";
// A stream closed before its answer is taken up again this many times.
constexpr int kHttpMcpReconexoes = 3;
// The wait before taking a stream up again, when the server names none, and
// the most a server may ask for.
constexpr int kHttpMcpEsperaPadraoMs = 1000;
constexpr int kHttpMcpEsperaMaximaMs = 30000;

// The server no longer knows the session the request carried (it restarted):
// the channel opens a new one and sends the request again, once.
class SessaoPerdidaMcp : public FalhaDoCanalMcp {
public:
  using FalhaDoCanalMcp::FalhaDoCanalMcp;
};

bool sessaoDesconhecidaHttpMcp(int status, const std::string& corpo) {
  if (status == 404) return true;
  return status == 400 && base::minusculasAscii(corpo).find("session") != std::string::npos;
}

// The head of a body that was no JSON, for the message.
std::string inicioDoCorpoHttpMcp(const std::string& corpo) {
  std::string r = base::aparar(base::cortarUtf16(corpo, 80));
  for (char& c : r)
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  return r;
}

// Reads the body whole, failing as soon as it passes the cap.
base::Tarefa<std::string> lerCorpoHttpMcp(transporte::RespostaEmFluxo& resposta) {
  std::string corpo;
  auto pedacos = resposta.pedacos(65536);
  while (auto pedaco = co_await pedacos.proximo()) {
    if (corpo.size() + pedaco->size() > kLimiteDaMensagem) throw FalhaDoCanalMcp(kHttpMcpGrandeDemais);
    corpo += *pedaco;
  }
  co_return base::utf8Leniente(corpo);
}

// An object parsed from a "data:" line, or none.
std::optional<Json> objetoDoEventoHttpMcp(std::string_view linha) {
  const std::string aparada = base::aparar(linha);
  if (aparada.rfind("data:", 0) != 0) return std::nullopt;
  Json j = Json::parse(base::aparar(std::string_view(aparada).substr(5)), nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  return j;
}

// What the requests in flight touch, shared with them so that a request
// outliving its channel finds it whole.
struct EstadoHttpMcp {
  EstadoHttpMcp(ServidorMcp s, OpcoesDoCanalMcp o)
      : servidor(std::move(s)), opcoes(o), cliente(std::make_shared<transporte::ClienteHttp>()) {
    soup_session_set_idle_timeout(cliente->sessao(), 30);
  }
  std::chrono::milliseconds duracao(int segundos) const { return opcoes.segundo * segundos; }
  ServidorMcp servidor;
  OpcoesDoCanalMcp opcoes;
  CanalMcp* canal = nullptr; // cleared when the channel goes
  std::shared_ptr<transporte::ClienteHttp> cliente;
  base::Cancelamento fim;
  std::optional<std::string> sessao;
  int proximoId = 0;
  bool fechado = false;
  // A new session is being opened for requests that lost theirs.
  bool renovando = false;
};

void cabecalhosHttpMcp(const EstadoHttpMcp& e, transporte::PedidoHttp& http, const std::string& metodo,
                       const char* aceita = "application/json, text/event-stream") {
  http.cabecalho("accept", aceita);
  http.cabecalho("user-agent", "ChatZereziIA/" + registry::versaoDoApp() + " (+zerezi.ai)");
  if (!e.servidor.token.empty()) http.cabecalho("authorization", "Bearer " + e.servidor.token);
  if (e.sessao) http.cabecalho("mcp-session-id", *e.sessao);
  // Older servers know no such header; text order is the versions' order.
  // A new handshake goes out as the first one did.
  const std::string versao = e.canal && metodo != "initialize" ? e.canal->versaoProtocolo : std::string();
  if (!versao.empty() && versao >= kVersaoAtual) http.cabecalho("mcp-protocol-version", versao);
}

base::Tarefa<Json> mandarHttpMcp(std::shared_ptr<EstadoHttpMcp> e, Json mensagem);

// A request the server makes on a stream is answered with a POST of its
// own, in the session, as the stdio channel answers it on its input.
void responderAoServidorHttpMcp(const std::shared_ptr<EstadoHttpMcp>& e, const Json& id, const std::string& metodo) {
  base::disparar(
      [](std::shared_ptr<EstadoHttpMcp> e, Json resposta) -> base::Tarefa<void> {
        try {
          auto envio = mandarHttpMcp(e, std::move(resposta));
          co_await std::move(envio);
        } catch (const std::exception& falha) {
          g_debug("[mcp %s] resposta ao servidor falhou: %s", e->servidor.slug().c_str(), falha.what());
        }
      }(e, respostaAoServidor(id, metodo)),
      "responder ao servidor MCP");
}

// Where an event stream stopped: its last event id and the wait it asked for.
struct FluxoHttpMcp {
  std::string ultimoId;
  std::optional<int> esperaMs;
};

// The stream is read only as far as the answer, so a server that keeps it
// open after answering does not hold the request. None when it ends first.
base::Tarefa<std::optional<Json>> lerEventosHttpMcp(std::shared_ptr<EstadoHttpMcp> e,
                                                    transporte::RespostaEmFluxo& resposta, Json id,
                                                    FluxoHttpMcp& fluxo) {
  transporte::DivisorDeLinhas divisor;
  std::vector<std::string> linhas;
  std::size_t lidos = 0;
  std::optional<Json> achada;
  auto examinar = [&](const std::string& linha) {
    const std::string aparada = base::aparar(linha);
    if (aparada.rfind("id:", 0) == 0) {
      fluxo.ultimoId = base::aparar(std::string_view(aparada).substr(3));
      return;
    }
    if (aparada.rfind("retry:", 0) == 0) {
      int ms = 0;
      const std::string v = base::aparar(std::string_view(aparada).substr(6));
      const auto [fim, erro] = std::from_chars(v.data(), v.data() + v.size(), ms);
      if (erro == std::errc() && fim == v.data() + v.size() && ms >= 0) fluxo.esperaMs = ms;
      return;
    }
    auto j = objetoDoEventoHttpMcp(aparada);
    if (!j) return;
    const auto m = j->find("method");
    const auto i = j->find("id");
    const bool semId = i == j->end() || i->is_null();
    if (m != j->end() && m->is_string()) {
      if (semId) {
        if (e->canal && e->canal->aoAvisar) e->canal->aoAvisar(m->get<std::string>());
      } else {
        responderAoServidorHttpMcp(e, *i, m->get<std::string>());
      }
      return;
    }
    if (!semId && *i == id) achada = std::move(*j);
  };
  auto pedacos = resposta.pedacos(65536);
  while (auto pedaco = co_await pedacos.proximo()) {
    lidos += pedaco->size();
    if (lidos > kLimiteDaMensagem) throw FalhaDoCanalMcp(kHttpMcpGrandeDemais);
    linhas.clear();
    divisor.alimentar(*pedaco, linhas);
    for (const auto& l : linhas) {
      examinar(l);
      if (achada) co_return std::move(achada);
    }
  }
  linhas.clear();
  divisor.terminar(linhas);
  for (const auto& l : linhas) {
    examinar(l);
    if (achada) co_return std::move(achada);
  }
  co_return std::nullopt;
}

// A stream that closed before its answer and named its events is taken up
// again with a GET from the last event, after the wait the server asked for,
// a bounded number of times.
base::Tarefa<Json> retomarEventosHttpMcp(std::shared_ptr<EstadoHttpMcp> e, Json id, FluxoHttpMcp fluxo,
                                         base::Cancelamento aborto, int segundos) {
  for (int tentativa = 0; tentativa < kHttpMcpReconexoes && !fluxo.ultimoId.empty(); ++tentativa) {
    const int espera = std::clamp(fluxo.esperaMs.value_or(kHttpMcpEsperaPadraoMs), 0, kHttpMcpEsperaMaximaMs);
    co_await base::esperar(std::chrono::milliseconds(espera), aborto);
    if (aborto.cancelado()) throw base::TarefaCancelada();
    auto cliente = e->cliente;
    transporte::PedidoHttp http("GET", e->servidor.url, aborto);
    cabecalhosHttpMcp(*e, http, "", "text/event-stream");
    http.cabecalho("last-event-id", fluxo.ultimoId);
    auto envio = transporte::sendOrThrow(*cliente, http, e->duracao(segundos + 5));
    auto resposta = co_await std::move(envio);
    const int status = resposta.status();
    // 405: the server offers no stream to take up.
    if (status == 405) break;
    if (status >= 400) {
      auto leitura = lerCorpoHttpMcp(resposta);
      const std::string corpo = co_await std::move(leitura);
      throw FalhaDoCanalMcp("HTTP " + std::to_string(status) + ": " + base::cortarUtf16(corpo, 200));
    }
    if (resposta.tipoDoConteudo().find("event-stream") == std::string::npos) break;
    const std::string antes = fluxo.ultimoId;
    auto eventos = lerEventosHttpMcp(e, resposta, id, fluxo);
    auto achada = co_await std::move(eventos);
    if (achada) co_return std::move(*achada);
    // A stream that brought no new event is not asked again for nothing.
    if (fluxo.ultimoId == antes) break;
  }
  throw FalhaDoCanalMcp(kHttpMcpSemResposta);
}

base::Tarefa<Json> lerHttpMcp(std::shared_ptr<EstadoHttpMcp> e, transporte::RespostaEmFluxo& resposta,
                              const Json& mensagem, bool comSessao, base::Cancelamento aborto, int segundos) {
  if (auto s = resposta.cabecalho("mcp-session-id"); !s.empty()) e->sessao = s;
  const int status = resposta.status();
  const bool evento = resposta.tipoDoConteudo().find("event-stream") != std::string::npos;
  if (status >= 400 || !evento) {
    auto leitura = lerCorpoHttpMcp(resposta);
    const std::string corpo = co_await std::move(leitura);
    if (status >= 400) {
      std::string texto = "HTTP " + std::to_string(status) + ": " + base::cortarUtf16(corpo, 200);
      if (comSessao && mensagem.contains("id") && sessaoDesconhecidaHttpMcp(status, corpo))
        throw SessaoPerdidaMcp(std::move(texto));
      throw FalhaDoCanalMcp(std::move(texto));
    }
    if (!mensagem.contains("id") || base::aparar(corpo).empty()) co_return Json::object();
    Json j = Json::parse(corpo, nullptr, false);
    // A page or a proxy's answer in place of the server's says so, not the parser.
    if (j.is_discarded()) {
      std::string tipo = resposta.tipoDoConteudo();
      throw FalhaDoCanalMcp("O servidor respondeu algo que não é MCP/JSON (HTTP " + std::to_string(status) +
                            (tipo.empty() ? std::string() : ", " + tipo) + "): " + inicioDoCorpoHttpMcp(corpo));
    }
    if (!j.is_object()) throw std::runtime_error("O servidor MCP devolveu um JSON que não é um objeto.");
    co_return j;
  }
  if (!mensagem.contains("id")) co_return Json::object();
  FluxoHttpMcp fluxo;
  auto eventos = lerEventosHttpMcp(e, resposta, mensagem.at("id"), fluxo);
  auto achada = co_await std::move(eventos);
  if (achada) co_return std::move(*achada);
  if (fluxo.ultimoId.empty()) throw FalhaDoCanalMcp(kHttpMcpSemResposta);
  auto retomada = retomarEventosHttpMcp(e, mensagem.at("id"), std::move(fluxo), std::move(aborto), segundos);
  Json r = co_await std::move(retomada);
  co_return r;
}

// Until the request's head is on the wire, the connection has 10 s of the
// request's time: a host that never accepts does not hold a tool call for
// its whole limit.
class PrazoDaConexaoHttpMcp {
public:
  PrazoDaConexaoHttpMcp(SoupMessage* msg, const base::Cancelamento& aborto)
      : msg_(msg), prazo_(std::in_place, std::chrono::seconds(10), aborto) {
    sinal_ = g_signal_connect(msg_, "wrote-headers", G_CALLBACK(+[](SoupMessage*, gpointer d) {
                                auto* self = static_cast<PrazoDaConexaoHttpMcp*>(d);
                                if (self->prazo_ && !self->prazo_->esgotado()) self->prazo_.reset();
                              }),
                              this);
  }
  ~PrazoDaConexaoHttpMcp() { g_signal_handler_disconnect(msg_, sinal_); }
  PrazoDaConexaoHttpMcp(const PrazoDaConexaoHttpMcp&) = delete;
  PrazoDaConexaoHttpMcp& operator=(const PrazoDaConexaoHttpMcp&) = delete;
  bool esgotado() const { return prazo_ && prazo_->esgotado(); }

private:
  SoupMessage* msg_;
  std::optional<transporte::Prazo> prazo_;
  gulong sinal_ = 0;
};

// One message; its answer, or an empty object for a notification.
base::Tarefa<Json> mandarHttpMcp(std::shared_ptr<EstadoHttpMcp> e, Json mensagem) {
  if (e->fechado) throw FalhaDoCanalMcp(kHttpMcpFechado);
  // Requests in flight keep the client alive past fechar, which aborts them.
  auto cliente = e->cliente;
  const std::string metodo = mensagem.value("method", std::string());
  const int segundos = timeoutMcpPara(metodo, e->servidor.timeoutFerramentaSegundos);
  const base::Cancelamento aborto = e->fim.filho();
  transporte::PedidoHttp http("POST", e->servidor.url, aborto);
  const bool comSessao = e->sessao.has_value();
  cabecalhosHttpMcp(*e, http, metodo);
  http.corpo(mensagem.dump(), "application/json");
  transporte::Prazo prazo(e->duracao(segundos), aborto);
  PrazoDaConexaoHttpMcp conexao(http.msg(), aborto);
  try {
    // The transport's own limit stays behind ours, so ours names the failure.
    auto envio = transporte::sendOrThrow(*cliente, http, e->duracao(segundos + 5));
    auto resposta = co_await std::move(envio);
    auto lida = lerHttpMcp(e, resposta, mensagem, comSessao, aborto, segundos);
    Json r = co_await std::move(lida);
    co_return r;
  } catch (const FalhaDoCanalMcp&) {
    throw;
  } catch (...) {
    if (prazo.esgotado()) throw TempoEsgotadoMcp(textoDoTempo(metodo, segundos));
    if (conexao.esgotado()) throw TempoEsgotadoMcp(kHttpMcpSemConexao);
    if (e->fechado) throw FalhaDoCanalMcp(kHttpMcpFechado);
    throw;
  }
}

base::Tarefa<Json> pedirHttpMcp(std::shared_ptr<EstadoHttpMcp> e, std::string metodo, ValorJson params);

// A new session for requests whose session the server forgot: one
// handshake, shared by the requests that lost it at the same time.
base::Tarefa<void> renovarSessaoHttpMcp(std::shared_ptr<EstadoHttpMcp> e, std::optional<std::string> perdida) {
  using namespace std::chrono_literals;
  for (auto passado = 0ms; e->renovando && passado < 30s; passado += 20ms) co_await base::esperar(20ms);
  if (e->fechado) throw FalhaDoCanalMcp(kHttpMcpFechado);
  if (e->sessao != perdida) co_return;
  struct Renovando {
    EstadoHttpMcp& e;
    explicit Renovando(EstadoHttpMcp& x) : e(x) { e.renovando = true; }
    ~Renovando() { e.renovando = false; }
  } renovando(*e);
  e->sessao.reset();
  const std::string versao = e->canal && !e->canal->versaoProtocolo.empty() ? e->canal->versaoProtocolo : kVersaoAtual;
  auto aperto = pedirHttpMcp(e, "initialize", ValorJson(paramsInitialize(versao)));
  Json resposta = co_await std::move(aperto);
  if (e->canal) guardarAperto(*e->canal, resposta);
  try {
    auto aviso = mandarHttpMcp(e, avisoInicializado());
    co_await std::move(aviso);
  } catch (...) {
    // As on the first handshake.
  }
}

base::Tarefa<Json> pedirHttpMcp(std::shared_ptr<EstadoHttpMcp> e, std::string metodo, ValorJson params) {
  const std::optional<std::string> sessao = e->sessao;
  bool perdeu = false;
  try {
    auto envio = mandarHttpMcp(e, pedido(++e->proximoId, metodo, params));
    Json resposta = co_await std::move(envio);
    co_return resultadoDe(resposta);
  } catch (const SessaoPerdidaMcp&) {
    if (metodo == "initialize") throw;
    perdeu = true;
  }
  if (perdeu) {
    auto renovacao = renovarSessaoHttpMcp(e, sessao);
    co_await std::move(renovacao);
  }
  auto envio = mandarHttpMcp(e, pedido(++e->proximoId, metodo, params));
  Json resposta = co_await std::move(envio);
  co_return resultadoDe(resposta);
}

class CanalHttpMcp final : public CanalMcp {
public:
  CanalHttpMcp(ServidorMcp servidor, OpcoesDoCanalMcp opcoes)
      : e_(std::make_shared<EstadoHttpMcp>(std::move(servidor), opcoes)) {
    e_->canal = this;
  }
  ~CanalHttpMcp() override {
    e_->canal = nullptr;
    e_->fechado = true;
    e_->fim.cancelar();
  }

  base::Tarefa<void> abrir() override {
    auto e = e_;
    bool recuar = false;
    Json resposta;
    try {
      auto primeira = pedirHttpMcp(e, "initialize", ValorJson(paramsInitialize(kVersaoAtual)));
      resposta = co_await std::move(primeira);
    } catch (const std::exception& falha) {
      if (e->fechado || !recusouVersao(falha.what())) throw;
      recuar = true;
    }
    if (recuar) {
      e->sessao.reset();
      auto segunda = pedirHttpMcp(e, "initialize", ValorJson(paramsInitialize(kVersaoAnterior)));
      resposta = co_await std::move(segunda);
    }
    guardarAperto(*this, resposta);
    try {
      auto aviso = mandarHttpMcp(e, avisoInicializado());
      co_await std::move(aviso);
    } catch (...) {
      // A server that refuses the notification still answered initialize.
    }
    if (!resposta.contains("protocolVersion") && !resposta.contains("capabilities"))
      throw FalhaDoCanalMcp("Isto não parece um servidor MCP.");
  }

  base::Tarefa<ValorJson> chamar(std::string metodo, ValorJson params) override {
    auto envio = pedirHttpMcp(e_, std::move(metodo), std::move(params));
    Json r = co_await std::move(envio);
    co_return ValorJson(std::move(r));
  }

  base::Tarefa<void> fechar() override {
    e_->fechado = true;
    e_->fim.cancelar();
    soup_session_abort(e_->cliente->sessao());
    co_return;
  }

private:
  std::shared_ptr<EstadoHttpMcp> e_;
};

} // namespace

std::unique_ptr<CanalMcp> canalHttp(const ServidorMcp& servidor, OpcoesDoCanalMcp opcoes) {
  return std::make_unique<CanalHttpMcp>(servidor, opcoes);
}

} // namespace zerezi::canal_mcp
