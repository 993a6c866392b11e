#pragma once
// Pairs the messages of a server copy with the local messages of the same
// conversation, in order.
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "data/registros/message.hpp"

namespace zerezi {

class MedidoLocal {
public:
  explicit MedidoLocal(std::vector<Message> locais);

  // The local message with this id; else the one at the running position
  // when it has this role; else none. Every call moves the position on.
  const Message* casar(const std::string& id, const std::string& papel);

  const std::vector<Message>& locais() const { return locais_; }

private:
  std::vector<Message> locais_;
  std::map<std::string, std::size_t> porId_;
  std::size_t posicao_ = 0;
};

} // namespace zerezi
