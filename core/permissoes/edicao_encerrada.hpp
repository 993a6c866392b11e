#pragma once
// The failure of a tool call whose edit context was closed or cancelled:
// the turn was stopped or its tools are being closed.
#include <stdexcept>

namespace zerezi {

class EdicaoEncerrada : public std::runtime_error {
public:
  EdicaoEncerrada() : std::runtime_error("edicao_encerrada") {}
};

} // namespace zerezi
