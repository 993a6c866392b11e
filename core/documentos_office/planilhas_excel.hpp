#pragma once
// Excel workbooks (.xlsx) the agent writes: a new one from rows of values,
// or cells set in an existing one, keeping its other sheets, formulas and
// formatting. Failures throw std::runtime_error with a text for the model.
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace zerezi {

class PlanilhasExcel {
public:
  // `linhas` is a list of rows, each a list of values: numbers, booleans,
  // texts (one beginning with "=" is a formula), null for an empty cell.
  // Answers the file's bytes.
  static std::string criar(const nlohmann::ordered_json& linhas, const std::string& aba);
  // Each change is {celula, valor} or {celula, formula}; a null or missing
  // value clears the cell. A changed cell keeps its format. An empty `aba`
  // is the first sheet; a name is found in any case.
  static std::string editar(const std::string& bytes, const nlohmann::ordered_json& alteracoes,
                            const std::string& aba);
};

} // namespace zerezi
