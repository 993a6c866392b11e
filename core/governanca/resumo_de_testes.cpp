#include "core/governanca/resumo_de_testes.hpp"

#include "core/terminal/recorte_para_o_modelo.hpp"

namespace zerezi::resumo_de_testes {

std::string saidaComResumoDeTestes(const std::vector<std::string>& saidas, const std::string& raiz) {
  (void)raiz; // only the runners' summaries, not read yet, name files under it
  std::string texto;
  for (const auto& s : saidas) {
    if (!texto.empty()) texto += "\n\n";
    texto += recorteParaOModelo(s, 16000, 2000);
  }
  return texto;
}

} // namespace zerezi::resumo_de_testes
