#include "core/memoria_projeto/memoria_projeto.hpp"

namespace zerezi {

base::Tarefa<std::string> MemoriaProjeto::contexto(bool) { co_return std::string(); }
base::Tarefa<void> MemoriaProjeto::registrarSessao(std::string, std::string, std::vector<std::string>,
                                                   std::vector<std::string>, std::vector<std::string>,
                                                   std::vector<std::string>) {
  throw ErroDaMemoriaProjeto("project_memory_unavailable");
  co_return;
}
base::Tarefa<void> MemoriaProjeto::salvarResumoPortavel(std::string, std::string) {
  throw ErroDaMemoriaProjeto("project_memory_unavailable");
  co_return;
}
base::Tarefa<void> MemoriaProjeto::_registrar(std::string, std::string, std::string) {
  throw ErroDaMemoriaProjeto("project_memory_unavailable");
  co_return;
}
std::string MemoriaProjeto::_entrada(const std::string&,
                                     const std::vector<std::pair<std::string, std::vector<std::string>>>&) {
  return {};
}
std::string MemoriaProjeto::_factual(const std::string& texto) { return texto; }
std::string MemoriaProjeto::_cortar(const std::string& texto, std::size_t, bool) { return texto; }
std::string MemoriaProjeto::_rotulo(const std::string& texto, const std::string&) { return texto; }

} // namespace zerezi
