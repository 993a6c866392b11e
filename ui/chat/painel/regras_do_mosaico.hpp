#pragma once
// The mosaic of conversations beside the open one: which cells it shows,
// which drops it takes and how the cells are arranged.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace zerezi::mosaico {

inline constexpr std::size_t kOutrasNoMaximo = 3;

// The mosaic's ids without the open conversation, order kept.
std::vector<std::string> outrasCelulas(const std::vector<std::string>& lista, const std::optional<std::string>& aberta);

// A dropped conversation id is taken unless it is the open one, already in
// the list, or the list is full.
bool aceitaSoltar(const std::string& id, const std::optional<std::string>& aberta,
                  const std::vector<std::string>& lista, std::size_t teto);

enum class FormaDaGrade {
  sozinha,      // the main cell alone
  umaLinha,     // main | other 1
  linhaEColuna, // main | (other 1 over other 2)
  duasLinhas,   // (main | other 1) over (other 2 | other 3)
};

// For a number of other cells; more than three show the first three.
FormaDaGrade formaDaGrade(std::size_t outras);

} // namespace zerezi::mosaico
