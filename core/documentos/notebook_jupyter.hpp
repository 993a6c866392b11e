#pragma once
// A Jupyter notebook as the file tools read and change it: its cells by
// number (from 1), a text view for the model, and the JSON written back.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace zerezi {

class NotebookJupyter {
public:
  // Raises ErroDeFormato when the text is no notebook of format 4.
  static NotebookJupyter ler(const std::string& texto);

  // Every cell under a heading with its number and kind; code cells with
  // their text outputs.
  std::string renderizar() const;
  int quantidade() const;
  std::string fonteDe(int indice) const;
  // `tipo` "code" or "markdown"; none or empty keeps the kind. A code cell
  // loses its outputs.
  void substituir(int indice, const std::string& fonte, const std::optional<std::string>& tipo);
  // At `indice` (1 puts it first), or at the end when none; a new cell is code
  // unless `tipo` says otherwise.
  void inserir(std::optional<int> indice, const std::string& fonte, const std::optional<std::string>& tipo);
  // The removed cell's source.
  std::string remover(int indice);
  // Indented by one space, as notebooks are saved, with a final line break.
  std::string serializar() const;

private:
  nlohmann::ordered_json doc_;
  nlohmann::ordered_json& celula(int indice);
  const nlohmann::ordered_json& celula(int indice) const;
};

} // namespace zerezi
