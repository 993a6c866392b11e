#pragma once
// The application side's channel to one platform plug-in, joined to the
// running application's engine on first use.
#include <memory>
#include <string>

#include "motor/canal.hpp"

namespace zerezi {

class CanalDoPlugin {
public:
  explicit CanalDoPlugin(std::string plugin) : plugin_(std::move(plugin)) {}
  void usarMensageiro(const motor::Mensageiro& m);
  // None when no application engine runs (tests without a view).
  motor::CanalDeMetodo* canal();

private:
  std::string plugin_;
  std::unique_ptr<motor::CanalDeMetodo> canal_;
};

} // namespace zerezi
