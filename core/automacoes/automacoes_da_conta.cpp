// The automations as the account keeps them, and who may run them here.
#include <algorithm>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "core/automacoes/automacoes.hpp"
#include "data/preferencias/store.hpp"

namespace zerezi {

void Automacoes::usar(Store& s) { store_.usar(s); }

Store& Automacoes::store() const { return *store_; }

nlohmann::json Automacoes::paraSincronia() const {
  auto r = nlohmann::json::array();
  for (const auto& a : lista_) {
    auto j = a.toJson();
    j.erase("intervalo_minutos");
    j["aparelho_id"] = a.aparelhoId.empty() ? aparelhoId : a.aparelhoId;
    r.push_back(nlohmann::json(j));
  }
  for (const auto& [id, revisao] : apagadas)
    r.push_back({{"id", id}, {"revisao", revisao}, {"apagada", true}, {"aparelho_id", aparelhoId}});
  return r;
}

base::Tarefa<std::vector<std::string>> Automacoes::aplicarSincronia(nlohmann::json, std::string idDoAparelho) {
  aparelhoId = std::move(idDoAparelho);
  co_return std::vector<std::string>{};
}

bool Automacoes::ligadaAqui(const std::string& id) const { return !store_.entregue() || store().automacoesLigadasAqui().contains(id); }

base::Tarefa<void> Automacoes::ligarAqui(std::string id, bool ligada) {
  auto marcas = store().automacoesLigadasAqui();
  if (ligada) marcas.insert(id);
  else marcas.erase(id);
  co_await store().setAutomacoesLigadasAqui(marcas);
}

base::Tarefa<void> Automacoes::adicionarDaDazudir(Automacao) { co_return; }
base::Tarefa<void> Automacoes::trocarConversaDaDazudir(std::string, std::string) { co_return; }

} // namespace zerezi
