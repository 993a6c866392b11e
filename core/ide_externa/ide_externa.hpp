#pragma once
// Code editors installed on this computer, and opening a project folder
// and file in one of them.
#include <string>
#include <vector>

#include "base/tarefa.hpp"

namespace zerezi {

struct IdeExterna {
  std::string id;
  std::string nome;
  std::string executavel; // resolved path
  bool opcoesDeJanela = false; // takes --reuse-window and --goto

  // The arguments after the executable: the folder, then the file when it
  // is not blank. Each path is one argument; no shell reads them.
  std::vector<std::string> argumentosPara(const std::string& arquivo, const std::string& pasta) const;
  // Starts the editor detached (not waited for, output not read). Throws
  // the start error.
  void abrir(const std::string& arquivo, const std::string& pasta) const;
};

struct IdeExternas {
  // The installed editors in the known order, one per id; never fails.
  static base::Tarefa<std::vector<IdeExterna>> detectar();
};

} // namespace zerezi
