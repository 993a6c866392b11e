#include "core/area_trabalho/visualizadores_de_arquivo.hpp"

#include <algorithm>

#include "core/area_trabalho/area_trabalho.hpp"
#include "core/area_trabalho/copias_temporarias.hpp"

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
    if (igual->copiaTemporaria && igual->caminhoLocal != arquivo.caminhoLocal)
      copias_temporarias::remover(igual->caminhoLocal);
    *igual = std::move(arquivo);
    a.selecionada = static_cast<std::size_t>(igual - a.arquivos.begin());
  } else {
    a.arquivos.push_back(std::move(arquivo));
    if (a.arquivos.size() > kAbasMaximas) {
      if (a.arquivos.front().copiaTemporaria) copias_temporarias::remover(a.arquivos.front().caminhoLocal);
      a.arquivos.erase(a.arquivos.begin());
    }
    a.selecionada = a.arquivos.size() - 1;
  }
  notifyListeners();
}

const VisualizadoresDeArquivo::Abas* VisualizadoresDeArquivo::abasDe(const std::string& chave) const {
  const auto it = abas_.find(chave);
  return it == abas_.end() ? nullptr : &it->second;
}

void VisualizadoresDeArquivo::selecionar(const std::string& chave, std::size_t indice) {
  auto it = abas_.find(chave);
  if (it == abas_.end() || indice >= it->second.arquivos.size() || it->second.selecionada == indice) return;
  it->second.selecionada = indice;
  notifyListeners();
}

void VisualizadoresDeArquivo::fechar(const std::string& chave, std::size_t indice) {
  auto it = abas_.find(chave);
  if (it == abas_.end() || indice >= it->second.arquivos.size()) return;
  Abas& a = it->second;
  if (a.arquivos[indice].copiaTemporaria) copias_temporarias::remover(a.arquivos[indice].caminhoLocal);
  a.arquivos.erase(a.arquivos.begin() + static_cast<std::ptrdiff_t>(indice));
  if (a.selecionada > indice || a.selecionada >= a.arquivos.size())
    a.selecionada = a.selecionada > 0 ? a.selecionada - 1 : 0;
  if (a.arquivos.empty()) abas_.erase(it);
  notifyListeners();
}

void VisualizadoresDeArquivo::fecharTodas(const std::string& chave) {
  auto it = abas_.find(chave);
  if (it == abas_.end()) return;
  for (const auto& f : it->second.arquivos)
    if (f.copiaTemporaria) copias_temporarias::remover(f.caminhoLocal);
  abas_.erase(it);
  notifyListeners();
}

} // namespace zerezi
