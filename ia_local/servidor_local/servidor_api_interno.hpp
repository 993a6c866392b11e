#pragma once
// The local API server's state, shared by its start, stop and request code.
#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "base/tipos_gio.hpp"
#include "ia_local/servidor_local/servidor_api.hpp"

typedef struct _SoupServer SoupServer;
typedef struct _GIOStream GIOStream;

namespace base {
class Sinal;
}

namespace zerezi {

class ModelosApiLocal;
struct ModeloApiLocal;

struct ServidorApiLocal::Interno {
  std::function<base::Tarefa<void>()> pararMotores;
  std::shared_ptr<ModelosApiLocal> modelos;
  SoupServer* servidor = nullptr; // owned; null before the start and from the stop on
  SoupServer* ouvindo = nullptr;  // the server while it is starting
  int porta = 0;
  std::optional<ConfigServidorApi> config;
  std::string chave;
  int ativos = 0;
  std::set<GCancellable*> clientes;  // one per forwarded request: cancelling closes it
  std::set<GIOStream*> conexoesSse;  // connections taken over for an event stream
  std::deque<RegistroApiLocal> registros;
  bool parado = false;
  bool ligando = false;
  bool usado = false;
  bool desligando = false;
  std::shared_ptr<base::Sinal> desligado;
  base::Ouvivel mudancas;
  bool mudancasFechadas = false;

  void avisar() {
    if (!mudancasFechadas) mudancas.notifyListeners();
  }
  // The owner is gone: nothing listens any more.
  void descartar();
};

std::vector<std::string> enderecosPrivadosDoPc();

namespace servidor_api_interno {
base::Tarefa<void> ligar(std::shared_ptr<ServidorApiLocal::Interno> d, ConfigServidorApi config);
base::Tarefa<void> desligar(std::shared_ptr<ServidorApiLocal::Interno> d);
// Hooks the request handling onto a new server.
void instalar(const std::shared_ptr<ServidorApiLocal::Interno>& d, SoupServer* servidor);
} // namespace servidor_api_interno

// What a request is judged on before any engine is asked.
namespace servidor_api_atender {
// Host names this computer's loopback (a literal or "localhost") on `porta`,
// or, with `expor`, a private address.
bool hostAceito(const char* host, int porta, bool expor);
// The body of a request to a model route: UTF-8, one JSON object naming a
// model, neither an embedding model on a chat route nor the reverse. Raises
// FalhaApiLocal (invalid_json, invalid_model, model_endpoint_mismatch).
nlohmann::ordered_json corpoDoPedido(std::string_view corpo, std::string_view rota,
                                     const std::vector<ModeloApiLocal>& perfis);
} // namespace servidor_api_atender

} // namespace zerezi
