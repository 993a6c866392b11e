#pragma once
// The desktop browsers installed on this computer, as places the preview
// can open a page in.
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace zerezi {

struct NavegadorInstalado {
  std::string id;
  std::string nome;
  std::string caminho;
};

namespace navegadores_instalados {

using Ambiente = std::map<std::string, std::string>;

// For this process's environment: regular files with an execute bit,
// symbolic links followed.
std::vector<NavegadorInstalado> detectarNavegadoresDesktop();
// The known browsers in their fixed order, each with the first path that
// `executavel` accepts: PATH's absolute entries, then /usr/bin,
// /usr/local/bin and /snap/bin.
std::vector<NavegadorInstalado> navegadoresNoDesktop(const Ambiente& ambiente,
                                                     const std::function<bool(const std::string&)>& executavel);

} // namespace navegadores_instalados
} // namespace zerezi
