#include "ui/chat/painel/regras_do_mosaico.hpp"

#include <algorithm>

namespace zerezi::mosaico {

std::vector<std::string> outrasCelulas(const std::vector<std::string>& lista, const std::optional<std::string>& aberta) {
  std::vector<std::string> r;
  r.reserve(lista.size());
  for (const auto& id : lista)
    if (!aberta || id != *aberta) r.push_back(id);
  return r;
}

bool aceitaSoltar(const std::string& id, const std::optional<std::string>& aberta,
                  const std::vector<std::string>& lista, std::size_t teto) {
  if (id.empty() || (aberta && id == *aberta)) return false;
  if (std::find(lista.begin(), lista.end(), id) != lista.end()) return false;
  return lista.size() < teto;
}

FormaDaGrade formaDaGrade(std::size_t outras) {
  switch (std::min(outras, kOutrasNoMaximo)) {
  case 0: return FormaDaGrade::sozinha;
  case 1: return FormaDaGrade::umaLinha;
  case 2: return FormaDaGrade::linhaEColuna;
  default: return FormaDaGrade::duasLinhas;
  }
}

} // namespace zerezi::mosaico
