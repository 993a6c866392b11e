#pragma once
// Which Google services the signed-in account has connected on the account
// side, so the companion screens can show them and offer what needs them.
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "base/tarefa.hpp"

typedef struct _SoupSession SoupSession;

namespace zerezi {

struct ContasConectadas {
  bool gmail = false;
  bool agenda = false;
  bool drive = false;

  // The flags of an answer of GET /google: all false unless `conectado` is
  // true; then by the granted scopes (`escopos`, separated by white space).
  static ContasConectadas daResposta(const nlohmann::json& resposta);

  // What a load reads of the application, handed in by its caller.
  struct Acesso {
    // The signed-in account's id; "" when nobody is signed in.
    std::function<std::string()> contaAtual;
    // The account service's address; none without an account-service
    // provider or an account record.
    std::function<std::optional<std::string>()> enderecoDoServico;
    std::function<base::Tarefa<std::string>()> chaveDoServico;
    SoupSession* cliente = nullptr; // tests hand in one that trusts their service
  };
  // Never fails: all false whenever nothing better is known, also when the
  // account changed while it waited.
  static base::Tarefa<ContasConectadas> carregar(Acesso acesso);

  friend bool operator==(const ContasConectadas&, const ContasConectadas&) = default;
};

} // namespace zerezi
