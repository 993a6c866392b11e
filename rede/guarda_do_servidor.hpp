#pragma once
// The one guard of every HTTP server the app listens with. A request is
// judged on its head, before any of its body is read: a refusal is answered
// and the connection closed with the body unread. Slow heads, idle kept-alive
// connections and connections past the server's cap are closed too.
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

typedef struct _SoupServer SoupServer;
typedef struct _SoupServerMessage SoupServerMessage;
typedef struct _SoupMessageHeaders SoupMessageHeaders;

namespace zerezi::guarda {

// The guard's own refusals, each worded by the server it guards.
enum class Motivo {
  lotado,         // 503: the connection came past the cap
  hostRepetido,   // 400: Host sent more than once
  chaveRepetida,  // 400: Authorization sent more than once
  chaveComEspaco, // 401: white space around the credentials
  corpoGrande,    // 413: a body past the server's limit
};

struct Resposta {
  int status = 0;
  std::string tipo; // the content type of `corpo`; empty without a body
  std::string corpo;
};

struct Opcoes {
  std::size_t limiteDoCorpo = 64 * 1024;
  int maxConexoes = 16;
  // From the connection (or, kept alive, from the first byte of the next
  // request) to the end of the request head.
  std::chrono::milliseconds prazoDosCabecalhos = std::chrono::seconds(10);
  // Without a request or without body bytes for this long, the connection closes.
  std::chrono::milliseconds prazoOcioso = std::chrono::seconds(60);
  // The server's checks of the head (peer, Host, Origin, key), run before
  // any handler of its own; a refusal returned here goes out as it is.
  std::function<std::optional<Resposta>(SoupServerMessage*)> conferir;
  // The server's wording of the guard's refusals; a status left at 0 is the
  // guard's own, and without it the answer is the bare status.
  std::function<Resposta(Motivo)> responder;
};

// Hooks the guard onto a new server, before it listens; it lives as long as
// the server.
void instalar(SoupServer* servidor, Opcoes opcoes);

// ---- pieces the servers' checks are made of ----

// Same time whatever the first differing byte.
bool iguais(std::string_view a, std::string_view b);
// The peer is this computer's loopback.
bool parLocal(SoupServerMessage* msg);
// Host names this computer's loopback (a literal or "localhost") on `porta`,
// or on any port for 0.
bool hostLocal(SoupServerMessage* msg, int porta);
// An origin of a page served by this computer's loopback on `porta`.
bool origemLocal(std::string_view origem, int porta);
// "Bearer <chave>" exactly, for a non-empty key.
bool chaveConfere(SoupServerMessage* msg, std::string_view chave);
// The port of the server's first listener.
int portaOuvida(SoupServer* servidor);

// ---- the head's readings, apart so they can be fed any bytes ----
namespace guarda_detalhe {
// "http://" and an authority naming this computer's loopback on `porta`, or
// on any port for 0, with nothing else.
bool autoridadeLocal(const std::string& texto, int porta);
// Credentials with white space of their own around them, in the head as it
// came on the wire.
bool chaveComEspacoNoBruto(std::string_view bruto);
// How often the head holds `nome`, in any letter case.
int contar(SoupMessageHeaders* h, const char* nome);
} // namespace guarda_detalhe

} // namespace zerezi::guarda
