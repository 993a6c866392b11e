#pragma once
// The client of the maker's report service: the intake chat, the creation of
// a report and the person's own reports. One per opened report panel; every
// operation first checks that the panel's session and account still hold,
// and drops an answer that arrives after they changed.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/tarefa.hpp"
#include "vexo/nucleo/modelos.hpp"

namespace zerezi {

class CofreSeguro;

// The report service origin: ZEREZI_RELATOS_URL from the environment, else
// the build's default.
std::string origemDosRelatos();

// One chat message as the service reads it: role "assistant" or "user".
struct VexoMensagem {
  std::string role;
  std::string content;
};

// The assistant's next reply and, once it has enough, the proposed report.
struct VexoConversa {
  std::string resposta;
  // Passed back unchanged to criar; none while the intake goes on.
  std::shared_ptr<const nlohmann::ordered_json> ticket;
  // The proposal's `titulo` as text, empty when none.
  std::string tituloDoTicket() const;
};

class VexoApi {
public:
  static constexpr const char* kProduto = "chat-zerezi-ia";
  static constexpr std::chrono::milliseconds kPrazoDaConversa{110000};
  static constexpr std::chrono::milliseconds kPrazoDaCriacao{90000};
  static constexpr std::chrono::milliseconds kPrazoDaSonda{15000};
  static constexpr std::chrono::milliseconds kPrazoDaLista{30000};

  // `sessaoValida` answers whether the panel's report session still holds.
  // `conta` is present exactly when someone was signed in when the panel
  // opened, `capacidade` (the token of a person without an account) exactly
  // when not. `base` is the report service origin.
  VexoApi(std::optional<VexoConta> conta, std::function<bool()> sessaoValida, std::optional<std::string> capacidade,
          std::string base = origemDosRelatos());

  bool temConta() const noexcept;
  const std::string& base() const noexcept;

  // Throws VexoFalha("conta_alterada") unless the session is valid and the
  // account, if any, is unchanged.
  void conferirConta() const;

  base::Tarefa<VexoConversa> conversar(std::vector<VexoMensagem> mensagens, std::vector<VexoAnexo> anexos,
                                       std::string idioma) const;
  base::Tarefa<VexoRecibo> criar(VexoAmbiente ambiente, std::vector<VexoAnexo> anexos, std::string chaveIdempotencia,
                                 std::vector<VexoMensagem> mensagens,
                                 std::shared_ptr<const nlohmann::ordered_json> ticket) const;
  base::Tarefa<std::vector<VexoRelato>> meusRelatos() const;

  // The account route `caminho` under "/v1/zu/" of the account base address.
  std::string _conta(std::string_view caminho) const;
  static std::string contaEm(std::string_view base, std::string_view caminho);
  // Content type, and the bearer key with an account.
  std::vector<std::pair<std::string, std::string>> _headers() const;

  struct Dados;

private:
  std::shared_ptr<const Dados> d_;
};

// 24 secure random bytes as 48 lower-case hexadecimal digits.
std::string novaChaveDeIdempotencia();

// The capability token of a person without an account: the keyring's under
// "vexo:capacidade:chat-zerezi-ia" when well formed, else one made once per
// process and stored there; without a keyring the in-memory one.
base::Tarefa<std::string> capacidadeDoRelato(CofreSeguro& cofre);
inline constexpr const char* kChaveDaCapacidade = "vexo:capacidade:chat-zerezi-ia";
bool capacidadeValida(std::string_view token);

} // namespace zerezi
