// The project block of a turn's system prompt. Texts for the model, not
// translated.
#include "core/inteligencia/mapa_do_projeto.hpp"

#include "base/texto.hpp"

namespace zerezi {

std::string MapaDoProjeto::contextoPara(const std::string&) const {
  std::string r = "# Mapa local do projeto\n";
  if (!nome.empty()) r += "Projeto: " + nome + "\n";
  r += "Raiz: " + raiz + " (" + std::to_string(nivelDeCima.size()) + " itens no nível de cima";
  if (truncado) r += ", lista limitada";
  r += ").\n";
  if (!nivelDeCima.empty()) {
    r += "Nível de cima:\n";
    for (const auto& e : nivelDeCima) r += "- " + e + "\n";
  }
  r += "Use este mapa para escolher o contexto; confirme no arquivo antes de editar.";
  return base::aparar(r);
}

} // namespace zerezi
