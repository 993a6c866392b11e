#pragma once
// A real libsoup WebSocket client on loopback standing in for the browser
// extension, for the tests of the bridge and of the page that pairs it.
#include <libsoup/soup.h>

#include <chrono>
#include <deque>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/comum/laco.hpp"

namespace teste {

inline constexpr const char* kOrigemDaExtensao = "chrome-extension://abcdefghijklmnop";

// One WebSocket client standing in for the extension.
class Extensao {
public:
  Extensao(SoupSession* sessao, int porta, const char* origem = kOrigemDaExtensao) {
    const std::string url = "ws://127.0.0.1:" + std::to_string(porta) + "/ws";
    SoupMessage* msg = soup_message_new("GET", url.c_str());
    bool fim = false;
    struct Estado {
      Extensao* self;
      bool* fim;
    } estado{this, &fim};
    soup_session_websocket_connect_async(
        sessao, msg, origem, nullptr, G_PRIORITY_DEFAULT, nullptr,
        [](GObject* s, GAsyncResult* r, gpointer d) {
          auto* e = static_cast<Estado*>(d);
          e->self->ws_ = soup_session_websocket_connect_finish(SOUP_SESSION(s), r, nullptr);
          *e->fim = true;
        },
        &estado);
    esperarAte([&] { return fim; });
    g_object_unref(msg);
    if (!ws_) return;
    g_signal_connect(ws_, "message", G_CALLBACK(&Extensao::aoReceber), this);
    g_signal_connect(ws_, "closed", G_CALLBACK(&Extensao::aoFechar), this);
  }
  ~Extensao() {
    if (!ws_) return;
    g_signal_handlers_disconnect_by_data(ws_, this);
    if (soup_websocket_connection_get_state(ws_) == SOUP_WEBSOCKET_STATE_OPEN)
      soup_websocket_connection_close(ws_, 1000, nullptr);
    g_object_unref(ws_);
  }

  bool aberta() const { return ws_ && !fechada; }
  void enviar(const nlohmann::json& quadro) { soup_websocket_connection_send_text(ws_, quadro.dump().c_str()); }
  void enviarTexto(const std::string& texto) { soup_websocket_connection_send_text(ws_, texto.c_str()); }
  // The next frame, or null when none comes in time.
  nlohmann::json proximo(std::chrono::milliseconds limite = std::chrono::seconds(5)) {
    if (!esperarAte([this] { return !recebidos.empty(); }, limite)) return nullptr;
    nlohmann::json q = recebidos.front();
    recebidos.pop_front();
    return q;
  }
  nlohmann::json pedir(const nlohmann::json& quadro) {
    enviar(quadro);
    return proximo();
  }
  // Pairs by code and says hello with the token it got; the pair_result.
  nlohmann::json pareadaComCodigo(const std::string& codigo, const std::string& navegador = "Chrome") {
    nlohmann::json r = pedir({{"type", "pair"}, {"code", codigo}, {"browser", navegador}});
    if (r.value("ok", false)) pedir({{"type", "hello"}, {"token", r["token"]}, {"browser", navegador}});
    return r;
  }

  std::deque<nlohmann::json> recebidos;
  bool fechada = false;
  int codigoDoFechamento = 0;
  std::string motivoDoFechamento;

private:
  static void aoReceber(SoupWebsocketConnection*, gint, GBytes* dados, gpointer d) {
    gsize n = 0;
    const auto* p = static_cast<const char*>(g_bytes_get_data(dados, &n));
    static_cast<Extensao*>(d)->recebidos.push_back(nlohmann::json::parse(std::string(p, n)));
  }
  static void aoFechar(SoupWebsocketConnection* ws, gpointer d) {
    auto* self = static_cast<Extensao*>(d);
    self->fechada = true;
    self->codigoDoFechamento = soup_websocket_connection_get_close_code(ws);
    const char* m = soup_websocket_connection_get_close_data(ws);
    self->motivoDoFechamento = m ? m : "";
  }

  SoupWebsocketConnection* ws_ = nullptr;
};

} // namespace teste
