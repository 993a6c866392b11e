#pragma once
// The common developer tools the application relies on, and checks for.
#include <array>
#include <string_view>

namespace zerezi {

struct FerramentaDoSistema {
  std::string_view comando;
  std::string_view nome;

  friend bool operator==(const FerramentaDoSistema&, const FerramentaDoSistema&) = default;
};

inline constexpr std::array<FerramentaDoSistema, 6> ferramentasDoSistema{{
    {"git", "Git"},
    {"node", "Node.js"},
    {"npm", "npm"},
    {"python3", "Python"},
    {"docker", "Docker"},
    {"gh", "GitHub CLI"},
}};

} // namespace zerezi
