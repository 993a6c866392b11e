#include "core/hooks_zerezi/hooks_zerezi.hpp"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "plataforma/pastas_padrao.hpp"

namespace zerezi {

namespace {
std::optional<std::string>& pastaDeTeste() {
  static std::optional<std::string> p;
  return p;
}
} // namespace

HookZerezi hookDeJson(const nlohmann::json&) { throw std::invalid_argument("Hook sem evento válido."); }

nlohmann::ordered_json hookParaJson(const HookZerezi& hook) { return {{"id", hook.id}}; }

CatalogoHooksZerezi& CatalogoHooksZerezi::instance() {
  static CatalogoHooksZerezi c;
  return c;
}

std::string CatalogoHooksZerezi::arquivo() { return pastaDeTeste().value_or(plataforma::pastaDeSuporteDoAplicativo()) + "/hooks/catalogo.json"; }

void CatalogoHooksZerezi::definirPastaParaTestes(std::optional<std::string> pasta) { pastaDeTeste() = std::move(pasta); }

base::Tarefa<void> CatalogoHooksZerezi::carregar() {
  carregado = true;
  co_return;
}

std::set<std::string> CatalogoHooksZerezi::idsDisponiveis() const {
  std::set<std::string> r;
  for (const auto& h : hooks_) r.insert(h.id);
  return r;
}

base::Tarefa<HookZerezi> CatalogoHooksZerezi::salvar(HookZerezi hook) { co_return hook; }
base::Tarefa<void> CatalogoHooksZerezi::remover(std::string) { co_return; }
base::Tarefa<void> CatalogoHooksZerezi::definirHabilitado(std::string, bool) { co_return; }

} // namespace zerezi
