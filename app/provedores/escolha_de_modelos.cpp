#include "app/provedores/escolha_de_modelos.hpp"

#include <algorithm>

#include "base/texto.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

std::vector<std::string> modelosFiltrados(const std::vector<std::string>& modelos, const std::string& filtro) {
  const std::string f = base::minusculas(filtro);
  std::vector<std::string> r;
  for (const auto& m : modelos)
    if (base::minusculas(m).find(f) != std::string::npos) r.push_back(m);
  return r;
}

std::string textoDosModelosVisiveis(const ProviderProfile& perfil) {
  if (perfil.models.empty()) return t("Buscar modelos");
  const std::string total = std::to_string(perfil.models.size());
  if (perfil.temFiltroDeModelos()) return std::to_string(perfil.modelosParaMostrar().size()) + "/" + total;
  return std::string(t("Todos")) + " (" + total + ")";
}

SelecaoDeVisiveis::SelecaoDeVisiveis(std::vector<std::string> modelos,
                                     const std::optional<std::vector<std::string>>& visiveis)
    : modelos_(std::move(modelos)) {
  const bool comFiltro = visiveis && !visiveis->empty();
  for (const auto& m : modelos_)
    if (!comFiltro || std::find(visiveis->begin(), visiveis->end(), m) != visiveis->end()) sel_.insert(m);
}

void SelecaoDeVisiveis::marcarTodos() { sel_.insert(modelos_.begin(), modelos_.end()); }

void SelecaoDeVisiveis::desmarcarTodos() { sel_.clear(); }

void SelecaoDeVisiveis::alternar(const std::string& id) {
  if (!sel_.erase(id)) sel_.insert(id);
}

std::string SelecaoDeVisiveis::contador() const {
  return std::to_string(sel_.size()) + "/" + std::to_string(modelos_.size());
}

std::vector<std::string> SelecaoDeVisiveis::resultado() const {
  std::vector<std::string> r;
  for (const auto& m : modelos_)
    if (sel_.count(m)) r.push_back(m);
  if (r.size() == modelos_.size()) r.clear();
  return r;
}

} // namespace zerezi
