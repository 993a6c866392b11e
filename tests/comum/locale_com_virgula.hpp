#pragma once
// LC_NUMERIC set, while the guard lives, to a locale that writes numbers with
// a decimal comma, as GTK leaves it for a person in Brazil. The locale is the
// run's own when LOCPATH already offers it, else compiled with localedef into
// a folder of this process's, removed at exit; nothing is installed. The
// locale before comes back at the guard's end.
#include <string>

namespace teste {

class NumerosComVirgula {
 public:
  NumerosComVirgula();
  ~NumerosComVirgula();
  NumerosComVirgula(const NumerosComVirgula&) = delete;
  NumerosComVirgula& operator=(const NumerosComVirgula&) = delete;

  // False when no such locale can be made here: the test should skip.
  bool ativo() const { return ativo_; }

 private:
  std::string anterior_;
  bool ativo_ = false;
};

} // namespace teste
