#pragma once
// JSON lists nested `niveis` deep around `dentro`, as a hostile peer would
// send to overflow a reader that recurses once per level.
#include <cstddef>
#include <string>

inline std::string jsonAninhado(int niveis, const std::string& dentro = "") {
  const auto n = static_cast<std::size_t>(niveis);
  return std::string(n, '[') + dentro + std::string(n, ']');
}
