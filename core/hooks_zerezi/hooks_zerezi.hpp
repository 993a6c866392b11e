#pragma once
// The person's hooks: kept in <application support>/hooks/catalogo.json and
// mirrored on the event bus, where only the enabled ones are registered.
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "core/eventos_zerezi/eventos_zerezi.hpp"

namespace zerezi {

// A hook object of the file; raises std::invalid_argument with the reason.
HookZerezi hookDeJson(const nlohmann::json& mapa);
nlohmann::ordered_json hookParaJson(const HookZerezi& hook);

class CatalogoHooksZerezi : public base::Ouvivel {
public:
  static constexpr const char* kSchema = "zerezi.hooks.v1";

  static CatalogoHooksZerezi& instance();

  // The hooks file; a test points the folder elsewhere (empty: the default).
  static std::string arquivo();
  static void definirPastaParaTestes(std::optional<std::string> pasta);

  // Replaces the table with the file's hooks; an unusable file is copied
  // aside and the catalogue starts empty. Never fails.
  base::Tarefa<void> carregar();
  bool carregado = false;

  std::vector<HookZerezi> itens() const { return hooks_; }
  std::set<std::string> idsDisponiveis() const;

  // Each change writes the file first, then the table and the bus, then
  // tells the listeners; a refused or failed one changes nothing.
  base::Tarefa<HookZerezi> salvar(HookZerezi hook);
  base::Tarefa<void> remover(std::string id);
  base::Tarefa<void> definirHabilitado(std::string id, bool habilitado);

private:
  std::vector<HookZerezi> hooks_;
};

} // namespace zerezi
