#include "core/tarefas/status_na_lista.hpp"

namespace zerezi {

std::map<std::string, ResumoDaPasta> resumoPorPasta(const std::map<std::string, StatusNaLista>& status,
                                                    const std::map<std::string, TrabalhoNaLista>& trabalho,
                                                    const std::function<std::string(const std::string&)>& pastaDe) {
  std::map<std::string, ResumoDaPasta> r;
  for (const auto& [id, s] : status) {
    const std::string pasta = pastaDe(id);
    if (pasta.empty()) continue;
    auto& resumo = r[pasta];
    if (s > resumo.status) resumo.status = s;
  }
  for (const auto& [id, w] : trabalho) {
    if (w != TrabalhoNaLista::rodando) continue;
    const std::string pasta = pastaDe(id);
    if (pasta.empty()) continue;
    auto& resumo = r[pasta];
    ++resumo.rodando;
    if (resumo.status == StatusNaLista::nenhum) resumo.status = StatusNaLista::rodando;
  }
  std::erase_if(r, [](const auto& par) { return par.second.status == StatusNaLista::nenhum; });
  return r;
}

} // namespace zerezi
