#pragma once
// The built-in translation tables, one row per Portuguese source text.
#include <span>

namespace zerezi::textos {

struct Traducao {
  const char* pt;
  const char* en; // nullptr: no translation in that language
  const char* es;
  const char* ja;
};

std::span<const Traducao> tabelaPrincipal();
std::span<const Traducao> tabelaSuplementar();

} // namespace zerezi::textos
