#pragma once
// Automatic problem reports: failures are counted and, when due, reported.
#include <exception>
#include <map>
#include <string>

namespace zerezi {

class RelatoAutomatico {
public:
  // Counts one failure of that origin and kind, unless it is no problem of
  // the application (see ficaForaDaContagem). Never throws.
  static void contar(std::exception_ptr erro, const std::string& pilha, const std::string& origem,
                     const std::string& tipo = "crash") noexcept;
  static void contar(const std::string& erro, const std::string& pilha, const std::string& origem,
                     const std::string& tipo = "crash") noexcept;

  // "rede" for a network, SSH or time-out failure or a provider error with a
  // status above 499, else "crash".
  static std::string tipoDoErroSolto(std::exception_ptr erro) noexcept;

  // A cancellation or a refusal of the account (no credit, plan limit) is
  // what the person or the account chose, not a problem to report.
  static bool ficaForaDaContagem(std::exception_ptr erro) noexcept;

  // Failures counted so far, by kind.
  static std::map<std::string, int> contagem();
};

} // namespace zerezi
