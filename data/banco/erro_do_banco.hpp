#pragma once
#include <stdexcept>

namespace zerezi {

// A state error of the chat database, with a message for the person.
class ErroDoBanco : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

} // namespace zerezi
