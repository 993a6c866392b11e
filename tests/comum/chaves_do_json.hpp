#pragma once
// The keys of a JSON object in the order it was written, to check what a
// body sends and in which order.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace teste {

inline std::vector<std::string> chavesDe(const nlohmann::ordered_json& j) {
  std::vector<std::string> r;
  for (auto it = j.begin(); it != j.end(); ++it) r.push_back(it.key());
  return r;
}

} // namespace teste
