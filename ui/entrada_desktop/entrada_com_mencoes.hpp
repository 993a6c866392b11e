#pragma once
// The compose box's text together with the mentions attached to it. Plain
// state: the text field mirrors it, and listeners hear every change.
#include <string>
#include <vector>

#include "base/ouvivel.hpp"
#include "core/mencoes/mencao_prompt.hpp"

namespace zerezi {

class EntradaComMencoes : public base::Ouvivel {
public:
  static constexpr std::size_t kMaximoDeMencoes = 8;

  const std::string& texto() const { return texto_; }
  void definirTexto(std::string texto);

  std::vector<MencaoPrompt> mencoes() const { return mencoes_; }
  // Ignored at the limit or when a mention with the same key is there.
  void adicionar(MencaoPrompt mencao);
  void remover(const MencaoPrompt& mencao);
  void restaurar(std::vector<MencaoPrompt> mencoes);
  // Empties the mentions and the text.
  void clear();

private:
  std::string texto_;
  std::vector<MencaoPrompt> mencoes_;
};

} // namespace zerezi
