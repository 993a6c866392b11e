#include "core/tarefas/trabalho_na_lista.hpp"

namespace zerezi {

std::map<std::string, TrabalhoNaLista> trabalhoPorProjeto(
    const std::map<std::string, TrabalhoNaLista>& porConversa,
    const std::function<std::string(const std::string&)>& projetoDe) {
  std::map<std::string, TrabalhoNaLista> r;
  for (const auto& [id, estado] : porConversa) {
    std::string projeto = projetoDe(id);
    if (projeto.empty()) continue;
    auto [it, novo] = r.emplace(projeto, estado);
    if (novo) continue;
    if (estado == TrabalhoNaLista::rodando || it->second == TrabalhoNaLista::rodando) {
      it->second = TrabalhoNaLista::rodando;
    } else if (estado == TrabalhoNaLista::falhou) {
      it->second = TrabalhoNaLista::falhou;
    }
  }
  return r;
}

} // namespace zerezi
