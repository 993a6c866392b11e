#pragma once
// Which cell of which sprite sheet a mascot shows, from the catalogue's
// layout of the sheets.
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "dazudirs/telas/mascote.hpp"

namespace zerezi {

struct QuadroDaDazudir {
  std::string nome; // the frame name looked for
  bool daExpressao = false;
  int indice = 0;
  int colunas = 8;
  double lado = 128;
  // Tells frames apart for the cross-fade.
  std::string chave() const { return (daExpressao ? "v2:" : "v1:") + std::to_string(indice); }
};

// "olhar_" + the direction when the gaze gives one, else the mood's
// expression, from the expression sheet when it holds that name; otherwise
// the mood's base frame (cell 0 when the base sheet lacks it).
QuadroDaDazudir escolherQuadro(const nlohmann::json& catalogo, bool comExpressoes, HumorDaDazudir humor,
                               DirecaoDaDazudir direcao, PontoDaDazudir olhar);

// The expression sheet's file for a look id ("{id}" replaced), none when the
// catalogue names none.
std::optional<std::string> arquivoDasExpressoes(const nlohmann::json& catalogo, const std::string& id);

} // namespace zerezi
