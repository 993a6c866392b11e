#pragma once
// An answer cut into settled Markdown pieces and one moving tail. While the
// answer streams, a piece is cut only at a blank line where no construct is
// open (fence, math, list, quoted or indented continuation), so each piece is
// a self-contained document that is never parsed or laid out again.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zerezi {

// Where a Markdown text may be settled up to, in UTF-16 units (0: nowhere):
// just after the last blank line that qualifies, never in the first 400 units,
// never inside a fence of backticks or tildes.
std::size_t fronteiraDoTextoAssentado(std::string_view texto);

// The next revealed length: a step that grows with the backlog, 1 to 32 units.
std::size_t proximoTamanhoDaTranscricao(std::size_t visiveis, std::size_t total);

// The byte offset `unidades` UTF-16 units after byte `inicio`, never inside a
// code point (a supplementary character is taken whole).
std::size_t avancarUtf16(std::string_view texto, std::size_t inicio, std::size_t unidades);

// The boundary scan, resumable: it keeps its state after the last complete
// line, so a streaming answer is scanned once, not once per delta.
class VarreduraDaFronteira {
public:
  // Restarts at byte `inicio` of the text, `utf16` units from its start,
  // where no construct is open.
  void reiniciar(std::size_t inicio, std::size_t utf16);
  // Reads the complete lines of `texto` not read yet (the text must extend
  // the one read before). `comUltimaLinha`: the unterminated last line
  // counts too, as the whole text's boundary needs; while streaming it is
  // left until its line break arrives.
  void ler(std::string_view texto, bool comUltimaLinha);
  std::size_t lidos() const { return bytesLidos_; }
  // The last boundary found, in bytes and UTF-16 units; 0 when none.
  std::size_t fronteiraEmBytes() const { return fronteira_; }
  std::size_t fronteiraEmUtf16() const { return fronteiraUtf16_; }

private:
  void linha(std::string_view linha, std::size_t utf16DaLinha);

  std::size_t bytesLidos_ = 0;
  std::size_t utf16Lidos_ = 0;
  bool emCerca_ = false;
  char caractereDaCerca_ = 0;
  std::size_t tamanhoDaCerca_ = 0;
  char matematica_ = 0; // the awaited closing ')' or ']'
  bool temUltimaCheia_ = false;
  bool ultimaCheiaEhItem_ = false;
  bool emLista_ = false;
  bool anteriorEmBranco_ = false;
  // The blank line just read could be a boundary, pending its next line.
  bool candidato_ = false;
  bool candidatoEmLista_ = false;
  std::size_t candidatoBytes_ = 0;
  std::size_t candidatoUtf16_ = 0;
  std::size_t fronteira_ = 0;
  std::size_t fronteiraUtf16_ = 0;
};

class TextoAssentadoDaResposta {
public:
  // Brings the model up to date with the whole text; `assentar` while the
  // answer streams. A settled prefix the text no longer starts with is dropped.
  // `soAcrescido`: the caller knows the text only grew since the last call, so
  // the settled prefix is not compared again and a delta costs the same at
  // the end of a long answer as at its start.
  void atualizar(std::string_view texto, bool assentar, bool soAcrescido = false);
  void limpar();

  const std::vector<std::string>& pedacos() const { return pedacos_; }
  std::size_t tamanhoAssentado() const { return utf16Assentados_; } // UTF-16 units
  std::size_t bytesAssentados() const { return bytesAssentados_; }
  const std::string& cauda() const { return cauda_; }

private:
  std::vector<std::string> pedacos_;
  std::size_t bytesAssentados_ = 0;
  std::size_t utf16Assentados_ = 0;
  std::string cauda_;
  VarreduraDaFronteira varredura_;
  // The bytes the scan has read past the settled prefix, to notice a text
  // that changed under it.
  std::string lidoAposAssentado_;
};

} // namespace zerezi
