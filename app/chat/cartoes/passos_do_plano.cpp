#include "app/chat/cartoes/passos_do_plano.hpp"

#include "base/texto.hpp"
#include "data/registros/acao_da_ia.hpp"

namespace zerezi::cartoes {

std::optional<std::vector<PassoDoPlano>> doUltimoPlano(const std::vector<AcaoDaIa>& acoes) {
  const AcaoDaIa* plano = nullptr;
  for (const auto& a : acoes)
    if (a.ferramenta() == "plano_de_trabalho" && a.ok()) plano = &a;
  if (!plano) return std::nullopt;
  std::vector<PassoDoPlano> passos;
  const std::string& saida = plano->saida();
  std::size_t inicio = 0;
  while (inicio <= saida.size()) {
    std::size_t fim = saida.find_first_of("\r\n", inicio);
    if (fim == std::string::npos) fim = saida.size();
    const std::string linha = base::aparar(std::string_view(saida).substr(inicio, fim - inicio));
    inicio = fim + (saida.compare(fim, 2, "\r\n") == 0 ? 2 : 1);
    // Lengths count UTF-16 units, as the stored texts do.
    if (base::comprimentoUtf16(linha) < 4) continue;
    const std::string_view prefixo = std::string_view(linha).substr(0, 3);
    const char* estado = prefixo == "[x]" ? "feito" : prefixo == "[>]" ? "fazendo" : prefixo == "[ ]" ? "pendente" : nullptr;
    if (!estado) continue;
    passos.push_back({base::aparar(std::string_view(linha).substr(3)), estado});
  }
  if (passos.empty()) return std::nullopt;
  return passos;
}

std::string contagemDoPlano(const std::vector<PassoDoPlano>& passos) {
  std::size_t feitos = 0;
  for (const auto& p : passos) feitos += p.estado == "feito" ? 1 : 0;
  return std::to_string(feitos) + "/" + std::to_string(passos.size());
}

} // namespace zerezi::cartoes
