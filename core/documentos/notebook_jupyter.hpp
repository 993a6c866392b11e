#pragma once
// A Jupyter notebook (nbformat 4) as the file tools read and change it: its
// cells by number (from 1), a text view for the model, and the JSON written
// back in the layout it was read in, so an edit changes only its cells.
// Refusals raise ErroDeFormato with a text for the model.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace zerezi {

class NotebookJupyter {
public:
  static NotebookJupyter ler(const std::string& texto);

  std::string renderizar() const;
  int quantidade() const;
  std::string fonteDe(int numero) const;
  // No `tipo`, or a blank one, keeps the cell's kind. A code cell loses its
  // outputs and execution count.
  void substituir(int numero, const std::string& fonte, const std::optional<std::string>& tipo);
  // The new cell becomes cell `posicao` (the last when none); code unless
  // `tipo` says otherwise.
  void inserir(std::optional<int> posicao, const std::string& fonte, const std::optional<std::string>& tipo);
  // The removed cell's source.
  std::string remover(int numero);
  std::string serializar() const;

  // A text as the notebook's list of lines, each keeping its line feed.
  static nlohmann::ordered_json dividirFonte(const std::string& texto);
  // A source (a list of lines or one text) back as one text.
  static std::string juntarFonte(const nlohmann::ordered_json& fonte);

  const nlohmann::ordered_json& dados() const { return dados_; }
  const std::string& indentacao() const { return indentacao_; }
  bool quebraFinal() const { return quebraFinal_; }

private:
  nlohmann::ordered_json dados_;
  std::string indentacao_ = " ";
  bool quebraFinal_ = false;

  const nlohmann::ordered_json& _celula(int numero) const;
  bool _exigeId() const;
  std::string _idNovo() const;
};

} // namespace zerezi
