#include "core/ferramentas/instrucao_de_ferramentas.hpp"

namespace zerezi {

std::string instrucaoDeFerramentas(const std::vector<FerramentaSpec>& ferramentas,
                                   const std::optional<Projeto>& projeto) {
  if (ferramentas.empty()) return {};
  std::string nomes;
  for (const auto& f : ferramentas) {
    if (!nomes.empty()) nomes += ", ";
    nomes += f.nome;
  }
  // Written for the model, in the language of the other fixed blocks.
  std::string r = "Ferramentas disponíveis nesta conversa: " + nomes +
                  ". Use-as para ler, procurar e agir em vez de pedir que a pessoa faça isso; leia um arquivo antes "
                  "de alterá-lo e só diga que algo foi feito depois que a ferramenta confirmar.";
  if (projeto && !projeto->caminho.empty()) {
    r += " A pasta de trabalho é " + projeto->caminho + " (projeto \"" + projeto->nomeVisivel() +
         "\"); trabalhe somente dentro dela.";
  }
  return r;
}

} // namespace zerezi
