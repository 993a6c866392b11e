#pragma once
// The decisions of the sign-in page, apart from its widgets.
#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace zerezi {

class AppState;

// The product's web site, where the legal documents live.
inline constexpr std::string_view kSiteDoProduto = "https://zerezi.ai";

// No account-service profile, no signed-in account and none being loaded:
// the menus offer sign-in.
bool ehConvidado(const AppState& estado);

// Every white-space character removed, in lower case.
std::string emailLimpo(std::string_view texto);

// Creating an account (or signing in), and whether the terms were accepted.
struct EscolhasDaEntrada {
  bool criando = false;
  bool aceitouOsTermos = false;
};

// Why the form cannot be sent (a Portuguese source text), or none. The
// password is taken as typed.
std::optional<std::string> recusaDoFormulario(std::string_view email, std::string_view senha,
                                              EscolhasDaEntrada escolhas);

// What the person reads when an e-mail sign-in failed: fixed texts
// translated, the service's own text as it came.
std::string mensagemDeFalha(std::exception_ptr falha);

} // namespace zerezi
