#pragma once
// Which pieces of a message text are links. One tokenizer serves the plain
// text cut, the rewrite of Markdown links before rendering and the bare
// addresses of the renderer; code (fences, indented lines, code spans, and
// code inside block quotes) is one of its token kinds, so an address inside
// code is never linkified or rewritten.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zerezi {

struct ParteDoTexto {
  std::string texto;
  std::optional<std::string> url; // none for a plain part

  friend bool operator==(const ParteDoTexto&, const ParteDoTexto&) = default;
};

// Joining the parts gives back the text, except that a Markdown link made a
// link part contributes only its label.
std::vector<ParteDoTexto> partesComLinks(std::string_view texto);

// Markdown links rewritten for the renderer: bracketed web destinations
// percent-encoded, bracketed local ones (with `arquivosLocais`) made into
// encoded paths or file addresses; images, escaped links and code untouched.
std::string normalizarLinksMarkdown(std::string_view texto, bool arquivosLocais = false);

// A bracketed local destination as a Markdown destination, or none.
std::optional<std::string> destinoLocalMarkdown(std::string_view destino);

// A bare address cut into the link and the punctuation that follows it.
std::pair<std::string, std::string> separarSufixoDoLink(std::string_view texto);

// http or https with a host and no user information.
bool linkSeguro(std::string_view destino);
// A safe link written out again after parsing; none when it is not safe.
std::optional<std::string> linkSeguroNormalizado(std::string_view destino);
// The host of an address as parsed, empty when none.
std::string hostDoEndereco(std::string_view destino);

// Byte ranges [inicio, fim) of the code inside block quotes, in order.
std::vector<std::pair<std::size_t, std::size_t>> codigoCitado(std::string_view texto);

// Byte ranges of every code of the text (fences, code spans, indented
// lines, code inside block quotes), in order and possibly overlapping.
std::vector<std::pair<std::size_t, std::size_t>> faixasDeCodigo(std::string_view texto);

// The pattern of bare addresses inside rendered text: any letter case, no
// quotes, no white space, no angle brackets.
const char* padraoDeUrlCru();

} // namespace zerezi
