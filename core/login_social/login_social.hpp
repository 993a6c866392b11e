#pragma once
// Client of the account service for signing in with a Google, Facebook or
// Apple login through the system browser, and for the social logins linked
// to an account. Every operation takes the service's base address first.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/tarefa.hpp"
#include "sync/zu_registros.hpp"

namespace zerezi {

class ErroLoginSocial : public std::runtime_error {
public:
  ErroLoginSocial(std::string codigo, std::string mensagem);
  ErroLoginSocial(std::string codigo, std::string mensagem, const nlohmann::json& detalhe);

  const std::string& codigo() const noexcept { return codigo_; }
  const std::string& mensagem() const noexcept { return mensagem_; }
  // The service's `error` object as received; empty for the client's own failures.
  const nlohmann::json& detalhe() const noexcept { return *detalhe_; }
  // The existing account's e-mail, already masked by the service.
  std::string emailMascarado() const;
  // How ownership can be proved: "senha", "codigo".
  std::vector<std::string> metodos() const;

private:
  std::string codigo_;
  std::string mensagem_;
  std::shared_ptr<const nlohmann::json> detalhe_;
};

// One completed authorisation at the service.
struct CredencialSocial {
  std::string state;
  std::string pollKey;
  nlohmann::json json() const;
};

struct OpcoesDaEntradaSocial {
  bool aceitou = false;
  bool criar = false;
  bool enviarCodigo = false;
  std::string senha;
  std::string codigo;
};

// Opens an address in the system browser; false when it could not.
using AbrirNoNavegador = std::function<base::Tarefa<bool>(std::string url)>;

class LoginSocial {
public:
  // The pace of the browser flow and the answer limit of each request;
  // tests shorten them.
  struct Ritmo {
    std::chrono::milliseconds intervalo{2000};
    std::chrono::milliseconds prazo{540000};
    std::chrono::milliseconds limite{30000};
  };
  static Ritmo& ritmo();

  // "Google", "Facebook", "Apple", else the id itself.
  static std::string nomeDoProvedor(std::string_view provedor);
  // Trimmed, without trailing "/".
  static std::string _base(std::string_view base);

  // None when the service only mailed a code.
  static base::Tarefa<std::optional<ZuSessao>> entrar(std::string base, CredencialSocial credencial,
                                                       OpcoesDaEntradaSocial opcoes = {});
  // `purpose`: "login" to sign in, "link" for vincular.
  static base::Tarefa<CredencialSocial> credencial(std::string base, std::string provedor, AbrirNoNavegador abrir,
                                                   std::string purpose = "login");
  static base::Tarefa<CredencialSocial> pelonavegador(std::string base, std::string provedor,
                                                      std::string purpose, AbrirNoNavegador abrir);
  static base::Tarefa<CredencialSocial> apple();

  // Provider id → {conectado, email}.
  static base::Tarefa<nlohmann::json> vinculos(std::string base, std::string chave);
  static base::Tarefa<nlohmann::json> vincular(std::string base, std::string chave, CredencialSocial credencial);
  static base::Tarefa<nlohmann::json> desvincular(std::string base, std::string chave, std::string provedor);

  // The one request routine: the decoded answer map, or ErroLoginSocial for
  // an HTTP error and the time limit; network failures pass as they come.
  static base::Tarefa<nlohmann::json> _post(std::string base, std::string caminho, nlohmann::json corpo,
                                            std::string chave = {}, std::string metodo = "POST");
  // "done", "consumed", "expired" or "pending"; "error" fails with "provider_error".
  static base::Tarefa<std::string> _estado(std::string base, CredencialSocial credencial);
};

} // namespace zerezi
