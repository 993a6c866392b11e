#include "app/desktop/push_zerezi.hpp"

namespace zerezi {

PushZerezi& PushZerezi::instance() {
  static PushZerezi p;
  return p;
}

// There is no push session until the push client lands, so nothing is due.
base::Tarefa<void> PushZerezi::avisarDoAparelho(std::string, std::string, std::string, std::string) { co_return; }

} // namespace zerezi
