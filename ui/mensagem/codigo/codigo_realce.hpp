#pragma once
// Fenced code of an answer: highlighted through the application's light and
// dark code themes, with a copy button. The highlighting (spansDeCodigo) is
// shared with every other view that shows code.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/mensagem/codigo/cache_de_resultados.hpp"
#include "ui/mensagem/codigo/tema_de_codigo.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

struct SpanDeCodigo {
  std::string texto;
  EstiloDeCodigo estilo; // empty: the text's own colour
  friend bool operator==(const SpanDeCodigo&, const SpanDeCodigo&) = default;
};

// Shared with the highlight memory: never modified once made.
using SpansDeCodigo = std::shared_ptr<const std::vector<SpanDeCodigo>>;

inline constexpr std::size_t kLimiteDaMemoriaDeRealce = 96;
// Longer texts (UTF-16 units) are highlighted every time and never kept,
// so one huge file cannot fill the memory.
inline constexpr std::size_t kMaiorCodigoGuardado = 65536;

// `codigo` in spans styled by `tema`, for the grammar of `linguagem` (looked
// up without regard to case among the grammars and their aliases). A
// language without a grammar, or any failure of the highlighter, gives one
// unstyled span holding the whole text. Results are remembered.
SpansDeCodigo spansDeCodigo(const std::string& linguagem, const TemaDeCodigo& tema, const std::string& codigo);

// The grammar's id for a language name or fence info word ("py", "C++",
// " SQL "); empty for plain text and for names without a grammar.
std::string gramaticaDe(std::string_view linguagem);

// The memory's key for these arguments; none for a text too long to keep.
std::optional<std::string> chaveDeRealce(const TemaDeCodigo& tema, const std::string& linguagem,
                                         const std::string& codigo);

// The highlight memory of the process (least recently used first).
CacheDeResultados<SpansDeCodigo>& _memoriaDeRealce();

// Pango markup of the spans, each in its style over the text's own.
std::string marcacaoDosSpans(const std::vector<SpanDeCodigo>& spans);

// Long code is drawn as slices of lines, a label each: Pango lays a label out
// in time that grows with the square of its lines, so one label of a few
// thousand lines takes a second and more.
inline constexpr std::size_t kLinhasPorFatia = 24;
inline constexpr std::size_t kBytesPorFatia = 1200;
// Slices highlighted and laid out per frame after the first.
inline constexpr std::size_t kFatiasPorQuadro = 1;
// The end of each slice of `codigo` (byte offsets just after a line break
// that ends kLinhasPorFatia lines or passes kBytesPorFatia bytes; the last
// is the text's end). One cut: the code is one label.
std::vector<std::size_t> cortesEmFatias(std::string_view codigo);

// The code blocks' style, for the whole screen. Installed with the messages'
// own: a style added once windows are drawn restyles every widget of them.
void instalarEstiloDoCodigo();

// Loads the highlighter for `linguagem` (a fence's info word) in idle
// passes, one step each, so the block drawn when the fence closes finds the
// library, its grammar and the theme ready instead of reading them in one
// frame. Steps already done cost nothing.
void prepararRealce(const std::string& linguagem);
// The same steps, run by the caller: true while one is left.
struct PreparoDoRealce {
  std::string linguagem;
  std::string gramatica;
  int passo = 0;
};
bool passoDoPreparoDoRealce(PreparoDoRealce& p);

// The header's label: the info string trimmed and lower-cased.
std::string linguagemDoBloco(std::string_view linguagem);

// `linguagem` is the fence's info word, empty when none. Without `brilho`
// the block follows the application's light or dark theme as it changes.
GtkWidget* BlocoDeCodigo(const std::string& linguagem, const std::string& codigo,
                         std::optional<Brilho> brilho = std::nullopt);

} // namespace zerezi
