#pragma once
// The tour of the discovery page: features people seldom find alone, each
// with the way to it in the interface. Texts in Portuguese, translated when
// shown.
#include <span>

namespace zerezi {

struct RecursoDoZerezi {
  const char* id; // names the feature; never shown
  const char* titulo;
  const char* descricao;
  const char* caminho; // where it is found in the interface
  const char* icone;
};

// The eight features, in the order the page shows them.
std::span<const RecursoDoZerezi> recursosDoZerezi();

} // namespace zerezi
