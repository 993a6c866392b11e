#pragma once
// The completion state of one AI task as a message carries it. Only the
// engine switches and the stage are read here; every other key of the stored
// object is kept untouched for its owner.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "data/registros/troca_de_motor.hpp"
#include "data/registros/valor_json.hpp"

namespace zerezi {

class ExecucaoDaTarefa {
public:
  ExecucaoDaTarefa() = default;

  // nullopt for none, blank text and any failure to decode.
  static std::optional<ExecucaoDaTarefa> fromJson(const std::optional<std::string>& texto);
  nlohmann::ordered_json toJson() const;

  std::string etapa; // empty when the stored object names none
  std::vector<TrocaDeMotor> trocasDeMotor;

  friend bool operator==(const ExecucaoDaTarefa&, const ExecucaoDaTarefa&) = default;

private:
  ValorJson resto_; // the other keys, in their stored order
};

} // namespace zerezi
