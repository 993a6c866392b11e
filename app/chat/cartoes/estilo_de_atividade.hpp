#pragma once
// The look of one AI activity: the icon and colour of a tool by its name,
// and the colour an activity icon finally takes.
#include <cstdint>
#include <string>
#include <string_view>

namespace zerezi::cartoes {

struct EstiloDeAtividade {
  std::string icone; // role: "hub", "description", "edit-note", ...
  std::uint32_t cor = 0;
  friend bool operator==(const EstiloDeAtividade&, const EstiloDeAtividade&) = default;
};

// The first rule that matches the name wins; anything else is sparkles.
EstiloDeAtividade estiloDaFerramenta(std::string_view ferramenta);

// `cor` lightened 30 % toward white under a dark theme; a failure takes
// `corDeErro` instead, never lightened.
struct TomDaAtividade {
  bool falhou = false;
  bool escuro = false;
};
std::uint32_t corDaAtividade(std::uint32_t cor, TomDaAtividade tom, std::uint32_t corDeErro);

} // namespace zerezi::cartoes
