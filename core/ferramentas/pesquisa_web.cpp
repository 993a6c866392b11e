#include "core/ferramentas/pesquisa_web.hpp"

#include <nlohmann/json.hpp>

#include "data/preferencias/store.hpp"

namespace zerezi {

PesquisaWeb& PesquisaWeb::instance() {
  static PesquisaWeb p;
  return p;
}

PesquisaWeb::PesquisaWeb() = default;
PesquisaWeb::~PesquisaWeb() = default;

base::Tarefa<void> PesquisaWeb::carregar(Store& store) {
  store_ = &store;
  servidores = store.loadSearchServers();
  ativo = store.activeSearchServerId();
  notifyListeners();
  co_return;
}

const nlohmann::json* PesquisaWeb::servidorAtivo() const {
  if (!ativo || ativo->empty()) return nullptr;
  for (const auto& s : servidores) {
    auto it = s.find("id");
    if (it != s.end() && it->is_string() && it->get<std::string>() == *ativo) return &s;
  }
  return nullptr;
}

} // namespace zerezi
