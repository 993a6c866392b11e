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

// A feature folder's own table, registered at load time by a static
// RegistroDeTabela in that folder (so folders never edit one shared list).
// Consulted after the main and supplementary tables.
class RegistroDeTabela {
public:
  explicit RegistroDeTabela(std::span<const Traducao> linhas);
};

std::span<const std::span<const Traducao>> tabelasDasPastas();

} // namespace zerezi::textos
