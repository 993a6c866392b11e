#pragma once
// The team inbox: the team conversations shown beside the channel ones.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/ouvivel.hpp"

namespace zerezi {

// One team-inbox conversation, read from the JSON object it was made over.
class ConversaDaCaixa {
public:
  ConversaDaCaixa();
  explicit ConversaDaCaixa(const nlohmann::json& objeto);

  const nlohmann::json& json() const;

  std::string id() const;
  std::string tipo() const; // "ia" for an AI conversation
  std::string equipeId() const;
  std::string nome() const;
  std::int64_t naoLidas() const;
  // Unix seconds: "atividade", else "ultima"."quando", else "criada_em";
  // a number or an ISO 8601 time; 0 when none reads.
  std::int64_t atividade() const;
  bool arquivada() const;
  bool fixada() const;

private:
  std::shared_ptr<const nlohmann::json> dados_;
};

class CaixaDaEquipe : public base::Ouvivel {
public:
  static CaixaDaEquipe& instance();

  const std::vector<ConversaDaCaixa>& conversas() const { return conversas_; }
  std::optional<ConversaDaCaixa> porId(std::string_view id) const;
  // Replaces the list and notifies the listeners.
  void definirConversas(std::vector<ConversaDaCaixa> conversas);

  // A change was just made: the long poll starts over under a new
  // generation, so the change shows without waiting for the running poll
  // (whose answer is then dropped). Only the count while no poll runs.
  void reiniciar();
  std::uint64_t geracaoDaEspera() const { return geracaoDaEspera_; }

private:
  std::vector<ConversaDaCaixa> conversas_;
  std::uint64_t geracaoDaEspera_ = 0;
};

} // namespace zerezi
