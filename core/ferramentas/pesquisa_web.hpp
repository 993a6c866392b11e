#pragma once
// The saved web-search servers and the active one.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"

namespace zerezi {

class Store;

class PesquisaWeb : public base::Ouvivel {
public:
  static PesquisaWeb& instance();

  PesquisaWeb();
  ~PesquisaWeb() override;

  base::Tarefa<void> carregar(Store& store);

  std::vector<nlohmann::json> servidores;
  std::optional<std::string> ativo;
};

} // namespace zerezi
