#include "base/espacos.hpp"

namespace base {

std::string comEspacosUnidos(std::string_view texto) {
  std::string r;
  bool espaco = false;
  for (char c : texto) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
      espaco = true;
      continue;
    }
    if (espaco && !r.empty()) r += ' ';
    espaco = false;
    r += c;
  }
  return r;
}

} // namespace base
