#include "core/area_trabalho/visualizadores_de_arquivo.hpp"

#include <algorithm>

#include "core/area_trabalho/area_trabalho.hpp"

namespace zerezi {

VisualizadoresDeArquivo& VisualizadoresDeArquivo::instance() {
  static VisualizadoresDeArquivo v;
  return v;
}

void VisualizadoresDeArquivo::definir(area_trabalho::ArquivoVisualizavel arquivo, std::optional<std::string> conversa) {
  if (!conversa && conversaAtual) conversa = conversaAtual();
  const std::string chave = conversa && !conversa->empty() ? *conversa : AreaTrabalho::kChaveAvulsa;
  Abas& a = abas_[chave];
  const auto igual = std::find_if(a.arquivos.begin(), a.arquivos.end(),
                                  [&](const auto& f) { return f.identidade() == arquivo.identidade(); });
  if (igual != a.arquivos.end()) {
    *igual = std::move(arquivo);
    a.selecionada = static_cast<std::size_t>(igual - a.arquivos.begin());
  } else {
    a.arquivos.push_back(std::move(arquivo));
    if (a.arquivos.size() > kAbasMaximas) a.arquivos.erase(a.arquivos.begin());
    a.selecionada = a.arquivos.size() - 1;
  }
  notifyListeners();
}

const VisualizadoresDeArquivo::Abas* VisualizadoresDeArquivo::abasDe(const std::string& chave) const {
  const auto it = abas_.find(chave);
  return it == abas_.end() ? nullptr : &it->second;
}

} // namespace zerezi
