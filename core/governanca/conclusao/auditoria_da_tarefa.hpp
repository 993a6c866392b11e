#pragma once
// What the completion audit of a turn found in its actions.
#include <string>
#include <vector>

namespace zerezi {

struct AuditoriaDaTarefa {
  std::vector<std::string> bloqueios;
  std::vector<std::string> avisos;
  std::vector<std::string> verificacoes; // test, analysis or build runs
  // Those run after the last change that needs one (all when none does):
  // only these show that the delivered code works.
  std::vector<std::string> verificacoesPosteriores;
  std::vector<std::string> alteracoes;
  std::vector<std::string> falhas;
  bool houveAcaoMaterial = false;
  bool houveAlteracao = false;
  bool delegou = false;
};

} // namespace zerezi
