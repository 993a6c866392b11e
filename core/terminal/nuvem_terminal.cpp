#include "core/terminal/nuvem_terminal.hpp"

#include <glib.h>
#include <libsoup/soup.h>

#include <algorithm>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "base/json_campos.hpp"
#include "base/objeto_g.hpp"
#include "base/texto.hpp"
#include "core/terminal/emulador.hpp"
#include "core/terminal/terminal_entrega.hpp"
#include "rede/transporte_http.hpp"

namespace zerezi {
namespace {

using namespace std::chrono_literals;

// A screenful of output can come in one frame; libsoup's own cap is 128 KiB.
constexpr guint64 kMaiorQuadroDaNuvem = 8u * 1024 * 1024;
// libsoup drops a socket whose peer never answers the close after a few
// seconds; this only bounds the wait should it not.
constexpr auto kEsperaDoFechamentoDaNuvem = 15s;

// A socket handed over to close: its last reference goes with its end, and
// the token tells whoever waits for that end.
struct FechamentoDaNuvem {
  base::Cancelamento fechado;
  // Kept until the close ends: a session dropped first may cut it short.
  base::ObjetoG<SoupSession> sessao;
};

void nuvemFechou(SoupWebsocketConnection* ws, gpointer dado) {
  static_cast<FechamentoDaNuvem*>(dado)->fechado.cancelar();
  // Frees `dado`; the emission holds the socket until it returns.
  g_signal_handlers_disconnect_by_data(ws, dado);
  g_object_unref(ws);
}

// `fechar`: send the close; after an error libsoup closes on its own.
base::Cancelamento nuvemFecharSolto(SoupWebsocketConnection* ws, SoupSession* sessao, bool fechar) {
  base::Cancelamento fechado;
  if (soup_websocket_connection_get_state(ws) == SOUP_WEBSOCKET_STATE_CLOSED) {
    fechado.cancelar();
    g_object_unref(ws);
    return fechado;
  }
  auto* fechamento = new FechamentoDaNuvem{fechado, base::ObjetoG<SoupSession>::referenciar(sessao)};
  g_signal_connect_data(ws, "closed", G_CALLBACK(nuvemFechou), fechamento,
                        [](gpointer d, GClosure*) { delete static_cast<FechamentoDaNuvem*>(d); },
                        static_cast<GConnectFlags>(0));
  // Closing already (the peer began it): libsoup answers on its own.
  if (fechar && soup_websocket_connection_get_state(ws) == SOUP_WEBSOCKET_STATE_OPEN)
    soup_websocket_connection_close(ws, SOUP_WEBSOCKET_CLOSE_NORMAL, nullptr);
  return fechado;
}

} // namespace

NuvemTerminal::NuvemTerminal(std::string chave, std::string enderecoBase, std::string conexaoId)
    : chave_(std::move(chave)), base_(std::move(enderecoBase)), conexaoId_(std::move(conexaoId)),
      emulador_(novoEmulador()) {
  // Only on the socket held now: keys typed while none is open are lost, as
  // they would be on a dead line.
  emulador_->aoDigitar = [this](std::string_view texto) {
    nlohmann::ordered_json q;
    q["tipo"] = "entrada";
    q["dados"] = std::string(texto);
    enviar(q.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  };
  emulador_->aoRedimensionar = [this](int colunas, int linhas) {
    nlohmann::ordered_json q;
    q["tipo"] = "tamanho";
    q["cols"] = colunas;
    q["rows"] = linhas;
    enviar(q.dump());
  };
}

NuvemTerminal::~NuvemTerminal() {
  soltarSemEsperar();
  emulador_->aoDigitar = nullptr;
  emulador_->aoRedimensionar = nullptr;
  if (sessao_) g_object_unref(sessao_);
}

std::chrono::milliseconds NuvemTerminal::esperaParaReconectar(int tentativa) {
  return std::chrono::milliseconds(2000) * std::clamp(tentativa, 1, 6);
}

std::string NuvemTerminal::_wsUri() const {
  const std::string b = base::aparar(base_);
  GError* erro = nullptr;
  GUri* uri = g_uri_parse(b.c_str(), G_URI_FLAGS_ENCODED, &erro);
  if (!uri) {
    std::string m = erro->message;
    g_error_free(erro);
    throw std::invalid_argument(m);
  }
  const char* host = g_uri_get_host(uri);
  std::string r = std::string(g_ascii_strcasecmp(g_uri_get_scheme(uri), "https") == 0 ? "wss" : "ws") + "://";
  // An IPv6 literal goes back inside its brackets.
  const std::string h = host ? host : "";
  r += h.find(':') != std::string::npos ? "[" + h + "]" : h;
  if (g_uri_get_port(uri) > 0) r += ":" + std::to_string(g_uri_get_port(uri));
  g_uri_unref(uri);
  return r + "/ssh-nuvem/ws";
}

EntregaAoTerminal& NuvemTerminal::entrega() {
  if (!entrega_)
    entrega_ = std::make_unique<EntregaAoTerminal>([this](std::string_view texto) { emulador_->escrever(texto); });
  return *entrega_;
}

void NuvemTerminal::notificar() {
  if (!descartado_) notifyListeners();
}

void NuvemTerminal::enviar(const std::string& quadro) {
  if (canal_ && soup_websocket_connection_get_state(canal_) == SOUP_WEBSOCKET_STATE_OPEN)
    soup_websocket_connection_send_text(canal_, quadro.c_str());
}

base::Tarefa<void> NuvemTerminal::conectar() {
  desanexado_ = false;
  const std::uint64_t geracao = ++geracao_;
  soltarCanal();
  estado_ = EstadoDaNuvem::conectando;
  erro_.clear();
  notificar();

  std::string falha;
  try {
    const std::string endereco = _wsUri();
    base::ObjetoG<SoupMessage> msg(soup_message_new("GET", endereco.c_str()));
    if (!msg) throw std::invalid_argument(endereco);
    if (!sessao_) sessao_ = transporte::clienteHttp()();
    SoupSession* sessao = sessao_;
    auto abrir = [&](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
      soup_session_websocket_connect_async(sessao, msg.get(), nullptr, nullptr, G_PRIORITY_DEFAULT, c, cb, d);
    };
    if (abrindo_) abrindo_->cancelar();
    abrindo_.emplace();
    auto r = co_await base::gio(abrir, *abrindo_);
    GError* erro = nullptr;
    SoupWebsocketConnection* ws = soup_session_websocket_connect_finish(sessao, r, &erro);
    if (!ws) {
      falha = erro ? erro->message : "";
      if (erro) g_error_free(erro);
    } else if (geracao != geracao_) {
      // Detached or attached again meanwhile: this socket is not wanted.
      nuvemFecharSolto(ws, sessao, true);
      co_return;
    } else {
      canal_ = ws;
      soup_websocket_connection_set_max_incoming_payload_size(ws, kMaiorQuadroDaNuvem);
      nlohmann::ordered_json autenticacao;
      autenticacao["api_key"] = chave_;
      autenticacao["conexao_id"] = conexaoId_;
      soup_websocket_connection_send_text(ws, autenticacao.dump().c_str());
      g_signal_connect(ws, "message", G_CALLBACK(&NuvemTerminal::aoReceber), this);
      g_signal_connect(ws, "closed", G_CALLBACK(&NuvemTerminal::aoFechar), this);
      g_signal_connect(ws, "error", G_CALLBACK(&NuvemTerminal::aoErrar), this);
      tentativas_ = 0;
      co_return;
    }
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    falha = e.what();
  }
  if (geracao != geracao_) co_return;
  estado_ = EstadoDaNuvem::caido;
  erro_ = falha;
  notificar();
  _agendarReconexao();
}

void NuvemTerminal::aoReceber(SoupWebsocketConnection*, int tipo, void* dados, void* eu) {
  if (tipo != SOUP_WEBSOCKET_DATA_TEXT) return;
  gsize n = 0;
  const auto* p = static_cast<const char*>(g_bytes_get_data(static_cast<GBytes*>(dados), &n));
  static_cast<NuvemTerminal*>(eu)->_chegou(std::string_view(p ? p : "", n));
}

void NuvemTerminal::aoFechar(SoupWebsocketConnection*, void* eu) { static_cast<NuvemTerminal*>(eu)->_caiu(); }

// The first error ends the subscription: the close that follows is not a second drop.
void NuvemTerminal::aoErrar(SoupWebsocketConnection*, void*, void* eu) {
  auto* nuvem = static_cast<NuvemTerminal*>(eu);
  nuvem->soltarCanal(/*fechar=*/false);
  nuvem->_caiu();
}

void NuvemTerminal::_chegou(std::string_view texto) {
  const nlohmann::json q = nlohmann::json::parse(texto, nullptr, false);
  if (!q.is_object()) return;
  const std::string tipo = base::campo::texto(q, "tipo");
  if (tipo == "saida") {
    if (estado_ != EstadoDaNuvem::ligado) {
      estado_ = EstadoDaNuvem::ligado;
      notificar();
    }
    const std::string dados = base::campo::texto(q, "dados");
    if (!dados.empty()) entrega().receber(dados);
  } else if (tipo == "estado") {
    if (base::campo::texto(q, "estado") != "pronto" || estado_ == EstadoDaNuvem::ligado) return;
    estado_ = EstadoDaNuvem::ligado;
    notificar();
  } else if (tipo == "erro") {
    erro_ = base::campo::texto(q, "texto");
    estado_ = EstadoDaNuvem::caido;
    // The notice comes after the output that came before it.
    entrega().descarregar();
    emulador_->escrever("\r\n\x1b[31m" + erro_ + "\x1b[0m\r\n");
    notificar();
  }
}

void NuvemTerminal::_caiu() {
  soltarCanal();
  if (desanexado_) return;
  estado_ = EstadoDaNuvem::caido;
  notificar();
  _agendarReconexao();
}

void NuvemTerminal::_agendarReconexao() {
  if (desanexado_) return;
  tentativas_ = std::clamp(tentativas_ + 1, 1, 6);
  tarefas_.disparar(reconectarDepois(esperaDaReconexao(tentativas_)), "reanexar a sessão na nuvem");
}

base::Tarefa<void> NuvemTerminal::reconectarDepois(std::chrono::milliseconds espera) {
  const std::uint64_t geracao = geracao_;
  co_await base::esperar(espera);
  // Closed (or attached anew) during the wait: nothing to do.
  if (desanexado_ || geracao != geracao_) co_return;
  co_await conectar();
}

void NuvemTerminal::soltarCanal(bool fechar) {
  SoupWebsocketConnection* ws = std::exchange(canal_, nullptr);
  if (!ws) return;
  g_signal_handlers_disconnect_by_data(ws, this);
  fechado_ = nuvemFecharSolto(ws, sessao_, fechar);
}

void NuvemTerminal::soltarSemEsperar() {
  desanexado_ = true;
  ++geracao_;
  // An attempt still opening stops where it is.
  if (abrindo_) abrindo_->cancelar();
  soltarCanal();
}

base::Tarefa<void> NuvemTerminal::desanexar() {
  soltarSemEsperar();
  if (!fechado_ || fechado_->cancelado()) co_return;
  const base::Cancelamento fechado = *fechado_;
  try {
    co_await base::esperar(kEsperaDoFechamentoDaNuvem, fechado);
  } catch (const base::TarefaCancelada&) {
    // The socket's end cancels the token: that is the wait's normal end.
  }
}

void NuvemTerminal::dispose() {
  if (entrega_) entrega_->descartar();
  soltarSemEsperar();
  descartado_ = true;
}

} // namespace zerezi
