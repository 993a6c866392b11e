#pragma once
// Signing in with a Google or Facebook login: the flow from the button press
// to a session (the terms for a new account, the proof of ownership for an
// e-mail that already has one), and the provider buttons and marks.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "core/login_social/login_social.hpp"
#include "sync/zu_registros.hpp"
#include "ui/conta/publico/regras_da_entrada.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

// The providers offered on this device, in order.
std::vector<std::string> provedoresDoAparelho();

// The provider's mark; `cor` (0xRRGGBB) replaces its brand colour.
GtkWidget* iconeProvedor(const std::string& provedor, std::optional<std::uint32_t> cor = std::nullopt);

// A full-width button named "login-social-" + provider; without `acao` it is
// disabled.
GtkWidget* BotaoLoginSocial(const std::string& provedor, bool criando, std::function<void()> acao);

// The system browser through the application's opener.
AbrirNoNavegador abridorDoNavegador();

// A session, or none when the person gave up, the attempts ran out or
// `origem` left the screen. Failures of the client are thrown.
base::Tarefa<std::optional<ZuSessao>> fluxoLoginSocial(GtkWidget* origem, std::string base, std::string provedor,
                                                       EscolhasDaEntrada escolhas);

// ---- the two questions of the flow, on their own for the callers and tests ----

// True to create the account, false for "Cancelar", none when dismissed.
base::Tarefa<std::optional<bool>> pedirTermosSociais(GtkWidget* origem, std::string email);

struct ProvaPedida {
  std::string provedor;
  std::string emailMascarado;
  std::vector<std::string> metodos; // empty reads as {"codigo"}
  std::function<base::Tarefa<void>()> mandarCodigo;
  std::optional<std::string> erro;
};
struct ProvaDada {
  std::string senha;
  std::string codigo;
};
// What the person gave, or none for "Cancelar".
base::Tarefa<std::optional<ProvaDada>> provaDeDono(GtkWidget* origem, ProvaPedida pedido);

} // namespace zerezi
