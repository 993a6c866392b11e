#pragma once
// The readable text of a PDF file, straight from its bytes: every object,
// the object streams, Flate streams, ToUnicode maps and the text operators
// of every content stream, in file order. No page tree, no decryption.
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zerezi {

struct ResultadoPdf {
  std::string texto;
  std::optional<std::string> erro;
  bool ok() const;
};

// Raised when the inflated streams pass a cap: a small file that would
// inflate without bound is read as damaged, never into memory.
class ErroDeTetoDoPdf : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class PdfTexto {
public:
  // A deflate stream can grow a thousandfold; a 20 MiB file of text holds
  // far less than this once inflated.
  static constexpr std::size_t kTetoPorFluxo = 64u << 20;
  static constexpr std::size_t kTetoPorArquivo = 256u << 20;

  // The text, or one of the reasons "arquivo vazio", "não parece um PDF",
  // "protegido por senha", "não consegui abrir o miolo do arquivo", "o texto
  // saiu embaralhado", "as letras deste PDF não trazem mapa de caracteres",
  // "este PDF não tem texto — parece digitalizado (imagem)". Raises on what
  // it does not foresee (a cap passed, a number too long): the caller reads
  // that as damage. Safe on any thread.
  static ResultadoPdf extrair(std::string_view bytes);
};

} // namespace zerezi
