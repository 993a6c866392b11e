#pragma once
// Text files as written on disk: strict UTF-8 with an optional byte-order
// mark, and the line break a file (or a new file of a project) uses.
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/tarefa.hpp"

namespace zerezi::formato_texto {

class TextoInvalido : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

inline constexpr const char* kBom = "\xEF\xBB\xBF";

// Fails with TextoInvalido on malformed UTF-8; a leading mark stays in the text.
std::string decodificarTextoComBom(const std::vector<std::uint8_t>& bytes);

// Every CR LF and every lone CR become LF.
std::string normalizarQuebras(const std::string& texto);

// The most frequent of CR LF, CR and LF (of equal counts, the kind seen
// first in the text); `padrao` when the text has none.
std::string quebraDominante(const std::string& texto, const std::string& padrao = "\n");

// Every line break becomes the dominant one of `original` (when given) or
// `padrao`; one byte-order mark in front when `original` has one, or,
// without it, when the text had one.
std::string formatarTexto(const std::string& texto, const std::optional<std::string>& original,
                          const std::string& padrao = "\n");

// Both callbacks answer for the project's own files: nothing for a file that
// is missing, not text or unreadable.
using LerTexto = std::function<base::Tarefa<std::optional<std::string>>(std::string caminho)>;
using ListarArquivos = std::function<base::Tarefa<std::vector<std::string>>(std::string pasta)>;

// The line break for a new file at `caminho`: the `eol` of the matching
// .gitattributes lines from `raiz` down, else the `end_of_line` of the
// matching .editorconfig sections, else the dominant break of the nearest
// files beside it (same extension first), else LF. A path outside `raiz`
// gets LF without a read. `windows`: both separators and drive letters.
base::Tarefa<std::string> padraoDeQuebraDoProjeto(std::string caminho, LerTexto lerTexto, std::string raiz,
                                                  ListarArquivos listar, bool windows);

// What a new file at `caminho` is written with: the line break above, and a
// byte-order mark when the matching .editorconfig sections say
// `charset = utf-8-bom` (any other charset: none).
struct FormatoDeArquivoNovo {
  std::string quebra = "\n";
  bool bom = false;
  bool operator==(const FormatoDeArquivoNovo&) const = default;
};
base::Tarefa<FormatoDeArquivoNovo> formatoDeArquivoNovo(std::string caminho, LerTexto lerTexto, std::string raiz,
                                                        ListarArquivos listar, bool windows);

// Whether a .gitattributes or .editorconfig pattern matches `caminho`, a path
// relative to the rules file's folder with "/" between its segments: `*`,
// `?`, `**`, `**/`, one brace group of alternatives, a leading "/" to anchor.
bool _casa(const std::string& padrao, const std::string& caminho);

} // namespace zerezi::formato_texto
