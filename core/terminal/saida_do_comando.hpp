#pragma once
// One finished command run in a conversation's terminal.
#include <optional>
#include <string>

namespace zerezi {

struct SaidaDoComando {
  // Everything the terminal captured, its end-marker line included.
  std::string texto;
  // The exit status from the end marker; none when the command did not finish.
  std::optional<int> codigo;
  // Silent too long or past the overall limit: Ctrl-C was sent.
  bool expirou = false;
  bool terminalCaiu = false;
  // Went quiet on what looks like a question, and still runs.
  bool esperandoResposta = false;

  // The run's id, as its end marker carries it; empty when unknown.
  std::string id;

  // What the command printed: without escape sequences and, when the run's
  // id is known, without the shell's echo of the typed line, the end marker
  // and the prompt after it (markers of other runs in the output stay);
  // otherwise without any end-marker line. Trailing blanks trimmed.
  std::string textoLimpo() const;
  bool deuCerto() const;
};

// Whether output reads like the shell's "command not found", in the shells
// and languages this runs with.
bool pareceComandoInexistente(const std::string& texto);

} // namespace zerezi
