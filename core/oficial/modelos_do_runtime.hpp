#pragma once
// The models a coding-agent tool offers, the account's default, and the
// readable label of the model that really answered an alias.
#include <string>
#include <string_view>
#include <vector>

#include "base/tarefa.hpp"

namespace zerezi {

class ProviderProfile;

// claude's and gemini's fixed aliases, the account default first; none for the others.
const std::vector<std::string>& apelidosDoRuntime(std::string_view id);
// "auto" is "Auto", "flash-lite" "Flash Lite", others with the first letter upper-cased.
std::string rotuloDoApelido(std::string_view apelido);
// The quoted ids listed under "`model`:" in copilot's `help config`.
std::vector<std::string> modelosDoHelpDoCopilot(std::string_view texto);
bool modeloRodouComoPedido(std::string_view pedido, std::string_view rodou);
// Records `padrao` as the account default and adopts it unless the person
// picked another model the tool still offers.
void adotarPadraoDaConta(ProviderProfile& perfil, const std::vector<std::string>& lista, const std::string& padrao);
// True when the alias's label changed (the caller stores the providers).
bool registrarModeloQueRodou(ProviderProfile& perfil, std::string_view pedido, std::string_view rodou);
// The ids of `copilot help config`; empty on any failure.
base::Tarefa<std::vector<std::string>> modelosDoCopilot();
// The models the profile's tool offers; the stored ones when it gives none.
// Never fails; changes `model` and `modelInfo` of the profile.
base::Tarefa<std::vector<std::string>> modelosDoRuntime(ProviderProfile& perfil);

} // namespace zerezi
