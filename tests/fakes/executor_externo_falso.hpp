#pragma once
// A stand-in external build executor speaking "zerezi.executor.v1": a libsoup
// server on loopback, plain HTTP on 127.0.0.1 or HTTPS with a certificate made
// for the test (by the openssl command). It keeps executions like a real one
// (one per execution id, however often it is submitted) and each test scripts
// what differs: capabilities, estimate, states, artefacts, raw answers, a
// redirect, an outage.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/fakes/servico_de_conta.hpp"

typedef struct _SoupServer SoupServer;
typedef struct _SoupSession SoupSession;

namespace fakes {

class ExecutorExternoFalso {
public:
  enum class Modo { http, https };
  struct Resposta {
    unsigned status = 200;
    std::string corpo;
  };

  explicit ExecutorExternoFalso(Modo modo = Modo::http);
  ~ExecutorExternoFalso();
  ExecutorExternoFalso(const ExecutorExternoFalso&) = delete;
  ExecutorExternoFalso& operator=(const ExecutorExternoFalso&) = delete;

  // False when HTTPS was asked and no certificate could be made.
  bool pronto() const { return servidor_ != nullptr; }
  // "http(s)://127.0.0.1:<port>/v1/executor": the only path it answers.
  std::string endpoint() const;
  // A session that trusts this server's certificate (owned by the caller).
  SoupSession* sessaoQueConfia() const;

  // ---- the script ----
  nlohmann::ordered_json capacidades = {{"platforms", {"linux", "macos"}},
                                        {"concurrencyLimit", 2},
                                        {"costEstimate", true},
                                        {"system", "Linux"},
                                        {"architecture", "x86_64"}};
  // Answer of execution.estimate; none answers null.
  std::optional<std::int64_t> estimativa = 500;
  // State and queue position of every later status call, per remote id.
  std::map<std::string, std::string> estados;
  std::int64_t custoNoEstado = 0;
  nlohmann::ordered_json artefatos = nlohmann::ordered_json::array();
  // While set, every call answers 503 as a service that is down.
  bool foraDoAr = false;
  // Answers every call to that method with this, as it stands.
  std::map<std::string, Resposta> respostasCruas;
  // Every call is answered 302 (which a client would follow as a GET) to this address.
  std::string redirecionarPara;

  // ---- what it saw ----
  std::vector<PedidoAoServico> pedidos;
  // Calls of a method, by its name in the body.
  std::vector<nlohmann::ordered_json> corposDe(const std::string& metodo) const;
  // execution.submit calls per execution id, and the remote id given to it.
  std::map<std::string, int> submissoes;
  std::map<std::string, std::string> remotos;

private:
  static void atender(SoupServer*, struct _SoupServerMessage* msg, const char* caminho, void*, void* dado);
  Resposta responder(const std::string& caminho, const std::string& corpo);

  SoupServer* servidor_ = nullptr;
  std::string pasta_;
  std::string endpoint_;
};

} // namespace fakes
