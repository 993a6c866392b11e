#pragma once
// Where the highlighter finds its grammars. Each grammar read is first checked
// against the library's schema, and compiling that schema is about two thirds
// of reading one: the first code block of a language waits for it. The
// library's own grammars were checked when it was built, so while they are the
// only ones on the path, a schema that takes any XML is put in front.
#include <string>
#include <vector>

namespace zerezi {

// A schema that takes any well-formed document.
extern const char* const kEsquemaDeGramaticaLivre;

// Whether every grammar in `pastas` came with the library: a folder holding
// grammars holds the library's own schema beside them. The person's own folder
// holds grammars alone, and those keep the whole check.
bool soGramaticasDaBiblioteca(const std::vector<std::string>& pastas);

// `pastas` with the folder `pastaDoEsquema` in front, once the free schema is
// written there; `pastas` as they are when a grammar of another source is on
// them or the schema cannot be written.
std::vector<std::string> pastasDasGramaticas(const std::vector<std::string>& pastas,
                                             const std::string& pastaDoEsquema);

} // namespace zerezi
