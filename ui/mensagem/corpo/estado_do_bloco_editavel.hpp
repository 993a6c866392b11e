#pragma once
// The committed text of an editable prose block with its undo and redo
// stacks. Every change goes through the save action the answer hands in;
// a refused or failed save leaves the text and both stacks as they were.
#include <functional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"

namespace zerezi {

using SalvarTextoEditavel = std::function<base::Tarefa<bool>(std::string novo)>;

class EstadoDoBlocoEditavel {
public:
  EstadoDoBlocoEditavel(std::string texto, SalvarTextoEditavel salvar);

  const std::string& texto() const { return texto_; }
  bool podeEditar() const { return static_cast<bool>(salvar_); }
  bool editando() const { return editando_; }
  bool salvando() const { return salvando_; }
  bool podeDesfazer() const { return !desfeitos_.empty() && !salvando_; }
  bool podeRefazer() const { return !refeitos_.empty() && !salvando_; }

  void comecarEdicao();
  void cancelarEdicao();
  // An unchanged text only leaves edit mode. Answers whether the text was
  // kept (false: the save failed, edit mode stays on).
  base::Tarefa<bool> salvar(std::string novo);
  base::Tarefa<bool> desfazer();
  base::Tarefa<bool> refazer();
  // A new text from the message, taken only while neither editing nor saving.
  void textoDeFora(const std::string& texto);

private:
  base::Tarefa<bool> persistir(std::string texto);

  std::string texto_;
  SalvarTextoEditavel salvar_;
  std::vector<std::string> desfeitos_;
  std::vector<std::string> refeitos_;
  bool editando_ = false;
  bool salvando_ = false;
};

// Lines of the edit field: at least the text's line breaks plus one, 3 to
// 8; at most 14, then it scrolls.
struct LinhasDoCampo {
  int minimo;
  int maximo;
};
LinhasDoCampo linhasDoCampoDeEdicao(const std::string& texto);

// Width of the copied notice in a window `larguraDaJanela` wide.
int larguraDoAvisoDeCopia(int larguraDaJanela, const std::string& texto);

} // namespace zerezi
