#pragma once
// Checks of the translation tables: the texts passed to t() or
// Idioma::texto() in a source tree that a language's table lacks, and the
// source texts registered more than once.
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "textos/tabelas.hpp"

namespace teste {

struct TextoSemTraducao {
  std::string arquivo; // relative to the scanned root
  int linha = 0;
  std::string texto;
  std::vector<std::string> idiomas; // the languages that lack it
  std::string constante;            // the named constant passed, empty for a literal
};

// Every .cpp/.hpp/.h/.cc under `raiz`, skipping the folders named in `fora`
// (at the top level) and any build folder. A call with a single identifier
// is read as the string literal that identifier is defined as, in the same
// file first, then in the tree's headers the file includes (directly or not);
// a name that is no literal there, or two different ones, is skipped.
std::vector<TextoSemTraducao> textosSemTraducao(const std::filesystem::path& raiz,
                                                const std::vector<std::string>& fora);

std::string relatorio(const std::vector<TextoSemTraducao>& faltas);

struct EntradaRepetida {
  std::string_view arquivo;
  const zerezi::textos::Traducao* linha;
};

struct FonteRepetida {
  std::string texto;
  std::vector<EntradaRepetida> entradas; // in lookup order
  bool divergente = false;               // the entries translate it differently
};

// Source texts with more than one row across `tabelas`, in lookup order:
// the lookup keeps the first row, so any later one is dead, and a different
// one means a screen shows another translation than its table says.
std::vector<FonteRepetida> fontesRepetidas(std::span<const zerezi::textos::TabelaRegistrada> tabelas);

// The main, supplementary and folder tables, in lookup order, each named by
// its file relative to `raiz` where the compiler named it so.
std::vector<zerezi::textos::TabelaRegistrada> tabelasRegistradas(const std::filesystem::path& raiz);

std::string relatorio(const std::vector<FonteRepetida>& repetidas);

} // namespace teste
