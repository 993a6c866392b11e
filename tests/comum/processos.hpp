#pragma once
// Whether a process of a test still runs (signalled and not a zombie), and how it stands.
#include <signal.h>

#include <fstream>
#include <string>

namespace teste {

inline bool processoVivo(int pid) {
  if (::kill(pid, 0) != 0) return false;
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string linha;
  std::getline(f, linha);
  const auto fecha = linha.rfind(')');
  return fecha == std::string::npos || fecha + 2 >= linha.size() || linha[fecha + 2] != 'Z';
}

// The state letter /proc gives the process ('T' while stopped); ' ' once it
// is gone or a zombie.
inline char estadoDoProcesso(long long pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string linha;
  std::getline(f, linha);
  const auto fecha = linha.rfind(')');
  if (fecha == std::string::npos || fecha + 2 >= linha.size()) return ' ';
  const char c = linha[fecha + 2];
  return c == 'Z' || c == 'X' ? ' ' : c;
}

} // namespace teste
