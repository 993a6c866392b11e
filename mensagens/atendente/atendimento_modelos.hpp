#pragma once
// Readers of the desk snapshot's records, shared by the desk's screens and
// its client: a list of objects that tolerates any value, the text form of
// an id, and the filter test of one conversation's desk record.
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace zerezi::atendimento_modelos {

// The objects of a list, in order, each copied; anything that is not a list
// gives an empty one and elements that are not objects are dropped.
nlohmann::ordered_json mapas(const nlohmann::ordered_json& valor);

// An id as the desk compares it: a text as it is, a number in decimal, null
// as empty.
std::string textoDoId(const nlohmann::ordered_json& valor);

struct OpcoesDoFiltro {
  bool adiadas = false;
  bool atrasadas = false;
};

// Whether a desk record carries the label `etiqueta` (any when empty) and,
// when asked, is postponed or late; only the JSON value true counts.
bool atendeFiltro(const nlohmann::ordered_json& conversa, std::string_view etiqueta, OpcoesDoFiltro opcoes = {});

} // namespace zerezi::atendimento_modelos
