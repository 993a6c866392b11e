#include "core/permissoes/politica.hpp"

namespace zerezi {

std::optional<Politica> politicaDe(const std::map<std::string, std::string>& portas) {
  for (Politica p : kPoliticas) {
    bool igual = true;
    for (Capacidade c : kCapacidades) {
      auto it = portas.find(idDe(c));
      const std::string atual = it != portas.end() ? it->second : nomeDe(permissaoPadrao(c));
      if (atual != nomeDe(portaDe(p, c))) {
        igual = false;
        break;
      }
    }
    if (igual) return p;
  }
  return std::nullopt;
}

std::optional<Politica> politicaAtual() { return Permissoes::instance().politica(); }
base::Tarefa<void> aplicarPolitica(Politica p) { return Permissoes::instance().aplicar(p); }
base::Tarefa<void> definirPorta(Capacidade c, Permissao v) { return Permissoes::instance().definir(c, v); }
base::Ouvivel& avisosDaPolitica() { return Permissoes::instance(); }

} // namespace zerezi
