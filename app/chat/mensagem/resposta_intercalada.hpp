#pragma once
// The body of an answer cut at the places where the model called tools: a
// text piece between two groups, a group of tool calls at its place, and the
// unsettled tail after the last group.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/chat/cartoes/cartoes_da_resposta.hpp"

namespace zerezi::resposta {

struct PecaDaResposta {
  enum class Tipo { texto, grupo, cauda };
  Tipo tipo = Tipo::texto;
  // Byte range of the public text; empty for a group.
  std::size_t inicio = 0;
  std::size_t fim = 0;
  // For a group: its index among the answer's groups.
  std::size_t grupo = 0;
};

// The byte offset of the UTF-16 offset `u16`, clamped to the text; an offset
// inside a code point moves to its end.
std::size_t byteDoUtf16(std::string_view texto, std::int64_t u16);

// A byte offset inside a fenced code block moves past the fence's closing
// line (or to the end of the text when it never closes), so a cut never
// splits a fence in two.
std::size_t foraDeCercas(std::string_view texto, std::size_t byte);

// The pieces in reading order. Without groups there is one tail, the whole
// text. Groups stand at their positions; text before the last group is cut
// into settled pieces, text after it is the tail.
std::vector<PecaDaResposta> pecasDaResposta(std::string_view texto,
                                            const std::vector<cartoes::BlocoDeAcoesIntercaladas>& blocos);

// How many editable prose blocks with content `antigo` stand in `antes`: a
// piece's own count of a block is offset by those of the text before it, so
// the edit reaches the same block of the whole answer.
int blocosIguaisAntes(std::string_view antigo, std::string_view antes);

// What a settled piece depends on besides its own text: theme, density,
// link style, whether the answer is settled and the sources.
struct ContextoDaPeca {
  bool escuro = false;
  std::string_view densidade;
  std::string_view estiloDosLinks;
  bool assentada = false;
  std::string_view fontes;
};
std::string assinaturaDoContexto(const ContextoDaPeca& contexto);

// Keys under which a settled piece is kept between builds.
std::string chaveDoTrecho(std::string_view texto, const PecaDaResposta& p, std::string_view assinatura);
std::string chaveDoGrupo(const cartoes::BlocoDeAcoesIntercaladas& b, std::size_t i, std::string_view assinatura);

} // namespace zerezi::resposta
