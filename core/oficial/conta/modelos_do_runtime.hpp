#pragma once
// The models a coding-agent tool offers, the account's default, and the
// readable label of the model that really answered an alias.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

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
// Reads codex's `model/list` entries (the `data` array) into the profile's
// model information; the ids kept, repeated ones included.
std::vector<std::string> lerModelosDoCodex(ProviderProfile& perfil, const nlohmann::json& dados);
// The ids codex's app-server lists; empty on any failure.
base::Tarefa<std::vector<std::string>> modelosDoCodex(ProviderProfile& perfil);
// The ids of `copilot help config`; empty on any failure.
base::Tarefa<std::vector<std::string>> modelosDoCopilot();
// The models the profile's tool offers; the stored ones when it gives none.
// Never fails; changes `model` and `modelInfo` of the profile.
base::Tarefa<std::vector<std::string>> modelosDoRuntime(ProviderProfile& perfil);
// The provider transport's list: fails (LlmException with the state's
// message) when the tool cannot run; no empty names.
base::Tarefa<std::vector<std::string>> modelosDoTransporteRuntime(ProviderProfile& perfil);
// Gives RuntimeOficialTransport::models its list (start-up, and tests).
void instalarModelosDoRuntimeOficial();

// Told (profile id, asked, ran) when a turn's tool reports the model that
// answered; the application records it on the stored profile.
std::function<void(const std::string& perfilId, const std::string& pedido, const std::string& rodou)>&
aoRodarModeloDoRuntime();

} // namespace zerezi
