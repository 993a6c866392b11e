#pragma once
// What the code intelligence has learnt of the person's projects.
#include <cstdint>
#include <map>
#include <string>

namespace zerezi {

class InteligenciaProjeto {
public:
  static InteligenciaProjeto& instance();

  // Programming languages seen lately in the projects, with how often; empty
  // until the project scan fills it.
  std::map<std::string, std::int64_t> linguagensRecentes;
};

} // namespace zerezi
