#pragma once
// The project workbench beside the chat: its layout per conversation and
// whether its project and terminal panels may show.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"

namespace zerezi {

class Store;

class AreaTrabalho : public base::Ouvivel {
public:
  static constexpr const char* kChaveAvulsa = "_avulsa";

  static AreaTrabalho& instance();

  AreaTrabalho();
  ~AreaTrabalho() override;

  // Given by the entry point.
  std::function<std::optional<std::string>()> conversaAtual;
  std::function<bool()> modoZu;
  std::function<bool()> modoCodigo;

  // Reads the layout state (setting `area_trabalho`).
  base::Tarefa<void> carregar(Store& store);
  base::Tarefa<void> carregar();

  // The key the current layout is stored under.
  std::string chaveDoLayout() const;
  // Project and terminal panels: only in code mode outside ZU mode.
  bool paineisPermitidos() const;
  // The stored state, an empty object when none was stored.
  const nlohmann::json& estado() const { return *estado_; }

private:
  std::unique_ptr<nlohmann::json> estado_;
};

} // namespace zerezi
