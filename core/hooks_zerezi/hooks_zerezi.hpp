#pragma once
// The person's hooks: kept in <application support>/hooks/catalogo.json and
// mirrored on the event bus, where only the enabled ones are registered.
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "core/eventos_zerezi/eventos_zerezi.hpp"

namespace base {
class Sinal;
}

namespace zerezi {

// A hook object of the file; raises std::invalid_argument with the reason.
HookZerezi hookDeJson(const nlohmann::json& mapa);
nlohmann::ordered_json hookParaJson(const HookZerezi& hook);

// A hook's address as the log keeps it and the screens show it: the user
// part and every query value and fragment replaced by "***"; an address that
// does not parse, a marker.
std::string enderecoDoHookMascarado(const std::string& url);

class CatalogoHooksZerezi : public base::Ouvivel {
public:
  static constexpr const char* kSchema = "zerezi.hooks.v1";

  static CatalogoHooksZerezi& instance();

  // The hooks file; a test points the folder elsewhere (empty: the default).
  static std::string arquivo();
  static void definirPastaParaTestes(std::optional<std::string> pasta);

  // Replaces the table with the file's hooks ("zerezi.hooks.v1"); an
  // unusable file is copied aside and the catalogue starts empty. Never fails.
  base::Tarefa<void> carregar();
  bool carregado = false;

  std::vector<HookZerezi> itens() const { return hooks_; }
  std::set<std::string> idsDisponiveis() const;

  // Each change writes the file first, then the table and the bus, then
  // tells the listeners; a refused or failed one changes nothing. Changes
  // take turns, so the file ends holding every one the table holds.
  // Refusals raise std::invalid_argument, an unknown id std::runtime_error.
  base::Tarefa<HookZerezi> salvar(HookZerezi hook);
  base::Tarefa<void> remover(std::string id);
  base::Tarefa<void> definirHabilitado(std::string id, bool habilitado);

private:
  // Removes every hook from the bus and registers the enabled ones again; a
  // hook the bus refuses is left off it, logged.
  void sincronizarBarramento();
  // Writes the file holding `novos`; only then the table, the bus and the
  // listeners follow.
  base::Tarefa<void> gravarComo(std::vector<HookZerezi> novos);

  std::vector<HookZerezi> hooks_;
  // The end of the latest change; the next one waits for it.
  std::shared_ptr<base::Sinal> ultimaVez_;
};

} // namespace zerezi
