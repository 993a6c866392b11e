#pragma once
// The model lists of the provider editor's two panels: the default-model
// picker and the chooser of the models the chat's selector offers.
#include <set>
#include <string>
#include <vector>

#include "data/registros/provider_profile.hpp"

namespace zerezi {

// The models whose lower-cased id contains the lower-cased filter, in list order.
std::vector<std::string> modelosFiltrados(const std::vector<std::string>& modelos, const std::string& filtro);

// The text of the field "Modelos que aparecem": "Buscar modelos" without a
// list, "<shown>/<total>" with a filter in effect, else "Todos (<total>)".
std::string textoDosModelosVisiveis(const ProviderProfile& perfil);

// The marks of the chooser.
class SelecaoDeVisiveis {
public:
  // Marked: the models of `modelos` in `visiveis` when it holds any, else all.
  SelecaoDeVisiveis(std::vector<std::string> modelos, const std::optional<std::vector<std::string>>& visiveis);

  void marcarTodos();
  void desmarcarTodos();
  void alternar(const std::string& id);
  bool marcado(const std::string& id) const { return sel_.count(id) > 0; }
  bool podeAplicar() const { return !sel_.empty(); }
  // "<marked>/<total>"
  std::string contador() const;
  // Empty when every model is marked (no filter), else the marked ids in list order.
  std::vector<std::string> resultado() const;
  const std::vector<std::string>& modelos() const { return modelos_; }

private:
  std::vector<std::string> modelos_;
  std::set<std::string> sel_;
};

} // namespace zerezi
