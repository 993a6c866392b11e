#pragma once
// The engines of a turn: the system prompt of each route, the engine's
// correction and its reserve, the reasoning levels of each model.
#include <optional>
#include <string>
#include <vector>

#include "app/estado/familias/area_de_trabalho.hpp"
#include "app/estado/nucleo/familia.hpp"
#include "base/tarefa.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "data/registros/pedido_ferramenta.hpp"
#include "data/registros/provider_profile.hpp"

namespace zerezi {

struct Projeto;
struct RotaDeMotor;
struct SessaoDeConversa;

class RotasDoMotor : public FamiliaDoEstado<RotasDoMotor> {
public:
  // The system prompt a route sends, assembled from its fixed blocks;
  // `ferramentas` is the route's tool list (empty without local tools);
  // `area` is what the turn gathered of its project, looked up here without
  // a map when absent.
  base::Tarefa<std::string> _systemPromptDoTurno(Conversation conversa, ProviderProfile perfil, std::string modelo,
                                                 bool modoPlano, std::vector<FerramentaSpec> ferramentas,
                                                 std::optional<AreaDeTrabalhoDoTurno> area = std::nullopt);

  // Where the model's commands run, for the system prompt; empty when the
  // machine could not be described.
  base::Tarefa<std::string> _ondeRoda(std::string conversaId, bool modoCodigo, std::optional<Projeto> projeto);

  // Records on the message's task run that the turn left one engine for
  // another, and saves the message at once. Without a task run, nothing.
  base::Tarefa<void> _registrarTrocaDeMotor(const RotaDeMotor& deixada, Message& mensagem, std::string motivo,
                                            const RotaDeMotor& tomada, SessaoDeConversa& sessao);
};

// The family inside the one state, for callers that include only this header.
RotasDoMotor& rotasDoMotor(AppState& estado);
const RotasDoMotor& rotasDoMotor(const AppState& estado);

} // namespace zerezi
