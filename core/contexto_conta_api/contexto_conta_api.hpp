#pragma once
// Requests made for the signed-in account take a snapshot of the account
// before they start and check it after every wait, so that an answer that
// arrives after a sign-out or a change of account is dropped instead of
// being written into the new account's data.
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zerezi {

// Which account, on which service, through which profile, at one moment.
struct InstantaneoDaConta {
  std::string baseUrl; // of the account-service profile; empty without one
  std::string conta;   // the signed-in account's id; empty when signed out
  std::int64_t geracao = 0;
  std::string provedor; // the account-service profile's id; empty without one

  friend bool operator==(const InstantaneoDaConta&, const InstantaneoDaConta&) = default;
};

// What the application state holds right now. The state sits above this
// layer, so the start-up installs the reading.
struct ContaEmUso {
  std::string baseUrl;
  std::string conta;
  std::string provedor;
};

// The account changed while a request was under way. A logic error, so that
// callers tell it apart from the service failures (LlmException).
class ContaMudou : public std::logic_error {
public:
  using std::logic_error::logic_error;
};

class ContextoDaContaApi {
public:
  using Leitor = std::function<ContaEmUso()>;

  // The process-wide reading of the application state; without one every
  // capture reads as signed out.
  static void definirLeitor(Leitor leitor);

  ContextoDaContaApi() = default;
  // A guard that reads `leitor` instead of the process-wide reading.
  explicit ContextoDaContaApi(Leitor leitor) : leitor_(std::move(leitor)) {}

  InstantaneoDaConta capturar() const;
  bool atual(const InstantaneoDaConta& instantaneo) const;
  // Throws ContaMudou, in the interface language, unless `instantaneo` is current.
  void conferir(const InstantaneoDaConta& instantaneo) const;
  // Every snapshot taken before no longer matches, even for the same account.
  // Answers the generation as it was.
  std::int64_t esquecer();

  // The account-changed message for a language code; English for any code
  // that is not pt, ja or es.
  static std::string_view textoDaContaMudou(std::string_view idioma);

private:
  std::int64_t geracao_ = 0;
  Leitor leitor_;
};

} // namespace zerezi
