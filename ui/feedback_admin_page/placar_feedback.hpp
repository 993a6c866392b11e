#pragma once
// The figures of the answer-ratings scoreboard, read from the service's
// aggregate reply (a missing or non-numeric figure counts as 0).
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "ui/admin_ui/pecas_admin.hpp"

namespace zerezi::placar_feedback {

// The breakdowns in chip order: reply key and untranslated label.
struct Quebra {
  const char* chave;
  const char* rotulo;
};
extern const Quebra kQuebras[5];

double numero(const nlohmann::json& mapa, const char* chave);
// A count as a plain whole number, without grouping.
std::string inteiro(double valor);
// The share of positive ratings in percent, always with a point: one
// decimal when there were ratings, none when `total` is 0, then "%".
std::string textoDaTaxa(double total, double taxa);
// On the unrounded percentage: success from 80, warning above 0, else neutral.
AdminTone tomDaTaxa(double taxa);
AdminTone tomDasNegativas(double negativas);
// The map entries of the reply's list under `chave`, in the order received.
std::vector<nlohmann::json> linhas(const nlohmann::json& resposta, const std::string& chave);
// A group name as shown: the known reason codes translated, an empty name
// "Não informado", anything else as received.
std::string nomeDoGrupo(const std::string& nome);
// How much of a group's bar is filled: its positive share, 0 without ratings.
double preenchimento(const nlohmann::json& linha);

} // namespace zerezi::placar_feedback
