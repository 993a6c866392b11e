#include "equipe/equipe_estado.hpp"

namespace zerezi {

EquipeEstado& EquipeEstado::instance() {
  static EquipeEstado e;
  return e;
}

void EquipeEstado::ligar() {
  if (ligado_) return;
  ligado_ = true;
  notifyListeners();
}

ChatCompartilhado& ChatCompartilhado::instance() {
  static ChatCompartilhado c;
  return c;
}

void ChatCompartilhado::ligar() {
  if (ligado_) return;
  ligado_ = true;
  notifyListeners();
}

std::optional<std::string> ChatCompartilhado::salaDe(const std::string& conversaId) const {
  auto it = salas.find(conversaId);
  if (it == salas.end()) return std::nullopt;
  return it->second;
}

namespace avisos_da_equipe {
namespace {
bool& estado() {
  static bool ligada = false;
  return ligada;
}
} // namespace
void ligarCaixaDaEquipe(Navegador*) { estado() = true; }
bool ligada() { return estado(); }
} // namespace avisos_da_equipe

} // namespace zerezi
