#pragma once
// Desktop notices of this process (the local-notification plug-in).
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/tarefa.hpp"

namespace motor {
class Mensageiro;
}

namespace zerezi {

class Notificacoes {
public:
  static Notificacoes& instance();

  // The engine's application endpoint; without it the process's engine is used.
  void usarMensageiro(const motor::Mensageiro& m);

  // Connects to the notification service under `nomeDoAplicativo`; false
  // when there is none (notices are then dropped).
  base::Tarefa<bool> iniciar(std::string nomeDoAplicativo);
  bool iniciadas() const { return iniciadas_; }

  // Raises a notice; one of the same id replaces the earlier one. Failures
  // are logged and dropped.
  base::Tarefa<void> avisar(std::string titulo, std::string corpo, std::int64_t id = 0);
  // The same with buttons: (key, translated label); a click reaches aoAgir.
  base::Tarefa<void> avisar(std::string titulo, std::string corpo, std::int64_t id,
                            std::vector<std::pair<std::string, std::string>> acoes);
  base::Tarefa<void> fechar(std::int64_t id = 0);
  // Closes every notice raised so far: none of the account that leaves stays up.
  base::Tarefa<void> limparDaConta();

  // Called when the person clicks one of our notices, with its id.
  std::function<void(std::int64_t id)> aoTocar;
  // Called when the person clicks one of a notice's buttons, with its key.
  // Without it, a button counts as a click on the notice.
  std::function<void(std::int64_t id, const std::string& acao)> aoAgir;

private:
  bool iniciadas_ = false;
  std::set<std::int64_t> abertas_;
};

} // namespace zerezi
