#include "core/projetos/projetos.hpp"

namespace zerezi {

Projetos& Projetos::instance() {
  static Projetos p;
  return p;
}

base::Tarefa<void> Projetos::carregar() { co_return; }
base::Tarefa<void> Projetos::conferirPastas() { co_return; }
base::Tarefa<void> Projetos::fechar() {
  atual.reset();
  co_return;
}

std::optional<Projeto> Projetos::porNome(const std::string& nome) const {
  for (const auto& p : recentes) {
    if (p.nome == nome) return p;
  }
  return std::nullopt;
}

base::Tarefa<void> Projetos::substituirRecentes(std::vector<Projeto> lista) {
  recentes = std::move(lista);
  notifyListeners();
  co_return;
}

base::Tarefa<void> Projetos::esquecer(Projeto projeto) {
  std::erase_if(recentes, [&](const Projeto& p) { return p.nome == projeto.nome; });
  if (atual && atual->nome == projeto.nome) atual.reset();
  notifyListeners();
  co_return;
}

base::Tarefa<void> Projetos::irPara(std::string nome) {
  if (nome.empty()) {
    atual.reset();
  } else {
    atual = porNome(nome);
  }
  notifyListeners();
  co_return;
}

} // namespace zerezi
