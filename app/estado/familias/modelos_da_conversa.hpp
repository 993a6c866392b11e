#pragma once
// What the model of a conversation offers: its server status, capabilities
// and reasoning levels, and the house engines of each mode.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/estado/nucleo/familia.hpp"

namespace zerezi {

class Conversation;
class ProviderProfile;

class ModelosDaConversa : public FamiliaDoEstado<ModelosDaConversa> {
public:
  // The model's entry of the profile's model information when it is a map.
  static const nlohmann::ordered_json* informacaoDoModelo(const ProviderProfile& perfil, const std::string& modelo);
  // The server's status text and its hint, when the entry has a status.
  static std::optional<std::pair<std::string, std::string>> statusDoModelo(const ProviderProfile& perfil,
                                                                          const std::string& modelo);
  // Without the house engine that belongs to the other mode.
  struct ModoDoMotor {
    bool daCasa = false; // the maker's own provider
    bool modoCodigo = false;
  };
  static std::vector<std::string> motoresDoModo(std::vector<std::string> modelos, ModoDoMotor modo);

  // Each takes the open conversation when none is given; the model is the
  // conversation's own, else its provider's default.
  std::string modeloEfetivoDe(const Conversation* conversa = nullptr) const;
  bool capacidadeDoModeloEm(const Conversation* conversa, const std::string& capacidade) const;
  std::vector<std::string> thinkingLevelsDe(const Conversation* conversa = nullptr) const;
  std::string nivelRaciocinioDe(const Conversation* conversa = nullptr) const;
  std::string nivelRaciocinioPadraoDe(const Conversation* conversa = nullptr) const;

private:
  const Conversation* _conversaOuAberta(const Conversation* conversa) const;
};

// The family inside the one state, for callers that include only this header.
ModelosDaConversa& modelosDaConversa(AppState& estado);
const ModelosDaConversa& modelosDaConversa(const AppState& estado);

} // namespace zerezi
