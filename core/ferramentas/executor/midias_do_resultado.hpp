#pragma once
// The media shown under a tool's action: the result's images turned into
// stored previews, media a tool announces in its JSON output, sensitive
// screens kept out of files, and the inline screenshots a turn carries
// bounded to the newest few.
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/tarefa.hpp"
#include "data/registros/acao_da_ia.hpp"
#include "data/registros/pedido_ferramenta.hpp"

namespace zerezi {

// Stands for an image left out to bound the size: no picture, sensitive
// and ephemeral.
MidiaDaAcao midiaSubstituta(std::string mime, std::string nome, std::string origem = {});

// The media to show under the result's action (they replace its own list).
// Never fails because of an image or a malformed text.
base::Tarefa<std::vector<MidiaDaAcao>> prepararMidiasDaFerramenta(RespostaFerramenta resposta);

// Media under the key `midias` of a tool's JSON output: the first 24 whose
// source is an account media route or a web address without user
// information; anything else gives none.
std::vector<MidiaDaAcao> midiasEstruturadas(const nlohmann::ordered_json& valor);

// The actions with all but the newest 4 inline temporary screenshots (and
// any past 8 Mi characters in all) replaced by placeholders; actions not
// touched stay the same objects.
std::vector<AcaoDaIa> limitarCapturasTemporarias(const std::vector<AcaoDaIa>& acoes);

} // namespace zerezi
