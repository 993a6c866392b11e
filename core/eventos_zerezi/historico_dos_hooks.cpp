#include "core/eventos_zerezi/historico_dos_hooks.hpp"

#include <utility>

namespace zerezi {

HistoricoDosHooks& HistoricoDosHooks::instance() {
  static HistoricoDosHooks h;
  return h;
}

void HistoricoDosHooks::registrar(const std::string& id, ExecucaoDeHook execucao) {
  auto& lista = porHook_[id];
  lista.insert(lista.begin(), std::move(execucao));
  if (lista.size() > kPorHook) lista.resize(kPorHook);
  notifyListeners();
}

std::vector<ExecucaoDeHook> HistoricoDosHooks::de(const std::string& id) const {
  auto it = porHook_.find(id);
  return it == porHook_.end() ? std::vector<ExecucaoDeHook>{} : it->second;
}

void HistoricoDosHooks::esquecer() {
  porHook_.clear();
  notifyListeners();
}

} // namespace zerezi
