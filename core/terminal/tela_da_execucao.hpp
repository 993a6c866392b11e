#pragma once
// What the person's screen shows of a run the AI typed: the command and its
// output. The folder prefix and the end-marker command around the echoed
// line, and the end-marker line itself, are the terminal's own plumbing.
#include <string>
#include <string_view>

namespace zerezi {

class OcultadorDaExecucao {
public:
  // The next run: the folder prefix its echo carries before the command, and
  // its id. Until that run's marker passes, the screen's text is filtered.
  void esperar(std::string prefixo, const std::string& id);
  // The shell's output as the screen should show it; a piece that may be
  // the start of the marker waits for the next chunk.
  std::string filtrar(std::string_view texto);

private:
  enum class Achado { nada, parcial, inteiro };
  Achado marcaEm(const std::string& b, std::size_t i, std::size_t& fim) const;

  std::string prefixo_;
  std::string sufixo_;
  std::string marca_;
  std::string retido_;
  bool ativo_ = false;
};

} // namespace zerezi
