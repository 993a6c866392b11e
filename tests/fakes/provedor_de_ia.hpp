#pragma once
// An AI provider faked for tests: a loopback HTTP server on the test's main
// loop that answers each method and path with a script: a status, headers,
// and a body sent whole or in timed chunks, optionally stalling or dropping
// the connection. It records every request and notices clients that hang up.
// Helpers below build the bodies of the three wire formats.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/fakes/servico_de_conta.hpp"

namespace fakes {

// A request as the fake received it, the same record as the account service's.
using PedidoAoProvedor = PedidoAoServico;

struct PedacoDoFluxo {
  std::string bytes;
  std::chrono::milliseconds antes{0}; // wait before sending it
  // Then held until this holds, so that a test lets a slow answer go once it
  // saw what it waits for rather than after a guessed time.
  std::function<bool()> ate;
};

struct RoteiroDaResposta {
  unsigned status = 200;
  std::vector<std::pair<std::string, std::string>> cabecalhos; // Content-Type defaults to text/event-stream
  std::vector<PedacoDoFluxo> pedacos;  // sent in order, chunked
  bool parar = false;    // after the last chunk keep the connection open, sending nothing
  bool derrubar = false; // after the last chunk close the socket without ending the body
                         // (inside a chunk: a close between chunks reads as a clean end here)
  std::chrono::milliseconds atrasoDaCabeca{0}; // hold the reply head this long
  bool deUmaVez = false; // the chunks joined into one body with a Content-Length (set by `inteira`)

  // A whole body, sent at once (Content-Type application/json unless given).
  static RoteiroDaResposta inteira(unsigned status, std::string corpo);
  // One chunk per string, `intervalo` apart.
  static RoteiroDaResposta emPedacos(std::vector<std::string> pedacos,
                                     std::chrono::milliseconds intervalo = std::chrono::milliseconds(0));
};

class ProvedorDeIa {
public:
  using Manipulador = std::function<RoteiroDaResposta(const PedidoAoProvedor&)>;

  ProvedorDeIa();
  ~ProvedorDeIa();
  ProvedorDeIa(const ProvedorDeIa&) = delete;
  ProvedorDeIa& operator=(const ProvedorDeIa&) = delete;

  // "http://127.0.0.1:<port>", no trailing slash.
  const std::string& endereco() const;

  void responder(const std::string& metodo, const std::string& caminho, RoteiroDaResposta roteiro);
  void responder(const std::string& metodo, const std::string& caminho, Manipulador manipulador);
  // Answers in turn for the same method and path: the first request gets the
  // first script, and so on; the last repeats.
  void responderEmSequencia(const std::string& metodo, const std::string& caminho,
                            std::vector<RoteiroDaResposta> roteiros);

  const std::vector<PedidoAoProvedor>& pedidos() const;
  void esquecerPedidos();
  // Replies whose client went away before the body ended (noticed while a
  // reply stalls or waits, too).
  int desligadosPeloCliente() const;
  // Replies still being sent.
  int emAndamento() const;
  // The address stops answering (connections refused) until `voltar`,
  // which listens on the same port again.
  void silenciar();
  void voltar();

  struct Estado;

private:
  std::unique_ptr<Estado> e_;
};

// Bodies of the wire formats, as a provider streams them.
namespace formato {

// "data: <json>\n\n" per event, then "data: [DONE]\n\n" when `fim`.
std::vector<std::string> sseOpenAi(const std::vector<std::string>& jsons, bool fim = true);
// A chunk with choices[0].delta.content = texto.
std::string deltaOpenAi(const std::string& texto, int escolha = 0);
// "event: <type>\ndata: <json>\n\n" per event, the type read from each JSON's "type".
std::vector<std::string> sseAnthropic(const std::vector<std::string>& jsons);
// "data: <json>\r\n\r\n" per chunk, as the Gemini streaming endpoint sends with alt=sse.
std::vector<std::string> sseGemini(const std::vector<std::string>& jsons);
// The bytes cut into pieces of at most n bytes, regardless of characters.
std::vector<std::string> cortar(const std::string& bytes, std::size_t n);

} // namespace formato

} // namespace fakes
