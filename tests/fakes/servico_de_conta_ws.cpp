// The cloud terminal's WebSocket on the fake account service: it keeps what
// the clients send and sends what the test pushes; the server-side SSH
// session itself is not faked.
#include <libsoup/soup.h>

#include <algorithm>

#include "tests/fakes/servico_de_conta.hpp"

namespace fakes {

struct ServicoDeConta::TerminalDaNuvem {
  struct Aberto {
    TerminalDaNuvem* dono = nullptr;
    SoupWebsocketConnection* ws = nullptr;
    int numero = 0;
    bool derrubado = false; // the close came from this side
  };
  std::vector<std::unique_ptr<Aberto>> abertos;
  std::vector<QuadroDoTerminal> quadros;
  std::vector<int> fechadosPeloCliente;
  int conexoes = 0;
  int recusas = 0;
  bool recusar = false;

  ~TerminalDaNuvem() {
    while (!abertos.empty()) soltar(abertos.back().get());
  }

  void soltar(Aberto* a) {
    auto it = std::find_if(abertos.begin(), abertos.end(), [a](const auto& p) { return p.get() == a; });
    if (it == abertos.end()) return;
    auto dono = std::move(*it);
    abertos.erase(it);
    g_signal_handlers_disconnect_by_data(dono->ws, dono.get());
    g_object_unref(dono->ws);
  }

  // The plain handler of the path runs before the handshake: a status set
  // here refuses it.
  static void aoPedir(SoupServer*, SoupServerMessage* msg, const char*, GHashTable*, gpointer dado) {
    auto* t = static_cast<TerminalDaNuvem*>(dado);
    if (!t->recusar) return;
    ++t->recusas;
    soup_server_message_set_status(msg, SOUP_STATUS_SERVICE_UNAVAILABLE, nullptr);
  }

  static void aoAbrir(SoupServer*, SoupServerMessage*, const char*, SoupWebsocketConnection* ws, gpointer dado) {
    auto* t = static_cast<TerminalDaNuvem*>(dado);
    auto a = std::make_unique<Aberto>(Aberto{t, SOUP_WEBSOCKET_CONNECTION(g_object_ref(ws)), ++t->conexoes});
    g_signal_connect(ws, "message", G_CALLBACK(+[](SoupWebsocketConnection*, gint tipo, GBytes* b, gpointer d) {
      auto* a = static_cast<Aberto*>(d);
      if (tipo != SOUP_WEBSOCKET_DATA_TEXT) return;
      gsize n = 0;
      const auto* p = static_cast<const char*>(g_bytes_get_data(b, &n));
      a->dono->quadros.push_back({a->numero, std::string(p ? p : "", n)});
    }), a.get());
    g_signal_connect(ws, "closed", G_CALLBACK(+[](SoupWebsocketConnection* ws, gpointer d) {
      auto* a = static_cast<Aberto*>(d);
      if (!a->derrubado) a->dono->fechadosPeloCliente.push_back(soup_websocket_connection_get_close_code(ws));
      a->dono->soltar(a);
    }), a.get());
    t->abertos.push_back(std::move(a));
  }
};

void ServicoDeConta::abrirTerminalDaNuvem() {
  if (terminal_) return;
  terminal_ = {new TerminalDaNuvem, [](TerminalDaNuvem* t) { delete t; }};
  soup_server_add_handler(servidorSoup(), "/ssh-nuvem/ws", &TerminalDaNuvem::aoPedir, terminal_.get(), nullptr);
  soup_server_add_websocket_handler(servidorSoup(), "/ssh-nuvem/ws", nullptr, nullptr, &TerminalDaNuvem::aoAbrir,
                                    terminal_.get(), nullptr);
}

void ServicoDeConta::recusarTerminalDaNuvem(bool recusar) {
  abrirTerminalDaNuvem();
  terminal_->recusar = recusar;
}

void ServicoDeConta::enviarAoTerminalDaNuvem(const std::string& texto) {
  if (!terminal_) return;
  for (auto& a : terminal_->abertos)
    if (soup_websocket_connection_get_state(a->ws) == SOUP_WEBSOCKET_STATE_OPEN)
      soup_websocket_connection_send_text(a->ws, texto.c_str());
}

void ServicoDeConta::derrubarTerminalDaNuvem() {
  if (!terminal_) return;
  for (auto& a : terminal_->abertos) {
    if (soup_websocket_connection_get_state(a->ws) != SOUP_WEBSOCKET_STATE_OPEN) continue;
    a->derrubado = true;
    soup_websocket_connection_close(a->ws, SOUP_WEBSOCKET_CLOSE_GOING_AWAY, nullptr);
  }
}

const std::vector<ServicoDeConta::QuadroDoTerminal>& ServicoDeConta::quadrosDoTerminalDaNuvem() const {
  static const std::vector<QuadroDoTerminal> nenhum;
  return terminal_ ? terminal_->quadros : nenhum;
}

int ServicoDeConta::conexoesDoTerminalDaNuvem() const { return terminal_ ? terminal_->conexoes : 0; }

int ServicoDeConta::terminaisDaNuvemAbertos() const {
  return terminal_ ? static_cast<int>(terminal_->abertos.size()) : 0;
}

int ServicoDeConta::recusasDoTerminalDaNuvem() const { return terminal_ ? terminal_->recusas : 0; }

std::vector<int> ServicoDeConta::fechadosPeloClienteDaNuvem() const {
  return terminal_ ? terminal_->fechadosPeloCliente : std::vector<int>{};
}

} // namespace fakes
