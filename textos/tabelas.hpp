#pragma once
// The built-in translation tables, one row per Portuguese source text.
#include <source_location>
#include <span>
#include <string_view>

namespace zerezi::textos {

struct Traducao {
  const char* pt;
  const char* en; // nullptr: no translation in that language
  const char* es;
  const char* ja;
};

std::span<const Traducao> tabelaPrincipal();
std::span<const Traducao> tabelaSuplementar();

// A table and the source file it is written in, so a check can say where a
// row lives.
struct TabelaRegistrada {
  std::string_view arquivo;
  std::span<const Traducao> linhas;
};

// A feature folder's own table, registered at load time by a static
// RegistroDeTabela in that folder (so folders never edit one shared list).
// Consulted after the main and supplementary tables.
class RegistroDeTabela {
public:
  explicit RegistroDeTabela(std::span<const Traducao> linhas,
                            std::source_location onde = std::source_location::current());
};

// In registration order, the order the lookup consults them.
std::span<const TabelaRegistrada> tabelasDasPastas();

} // namespace zerezi::textos
