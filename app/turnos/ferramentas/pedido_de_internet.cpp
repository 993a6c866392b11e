// Whether a message plainly asks for something on the internet. The patterns
// read as JavaScript reads them: ASCII words and word boundaries.
#include "app/turnos/ferramentas/pedido_de_internet.hpp"

#include "base/espacos.hpp"
#include "base/regex.hpp"
#include "base/texto.hpp"

namespace zerezi {

namespace {

#define VERBO "(pesquis\\w*|busqu\\w*|procur\\w*|consul\\w*|verifiqu\\w*|vej\\w*|search\\w*)"
#define REDE "(internet|web|comunidade)"

const base::Regex& padrao(int qual) {
  // "você" ends in a letter outside ASCII: it is whole when no ASCII word
  // character follows.
  static const base::Regex padroes[] = {
      base::Regex("\\b(toda vez|sempre que|automaticamente)\\b.{0,100}\\b" VERBO "\\b.{0,80}\\b" REDE "\\b"),
      base::Regex("^(?:o\\s+)?(?:(?:ele|ela|modelo|zerezi|app|aplicativo|voce|vc|isso)\\b|você(?![A-Za-z0-9_]))"
                  ".{0,60}\\b" VERBO "\\b.{0,40}\\b" REDE "\\b\\s*[?!.]*$"),
      base::Regex("https?://"),
      base::Regex("\\b(abra|abrir|acesse|acessar|leia|ler|analise|analisar|confira|conferir)\\b"),
      base::Regex("\\b" VERBO "\\b.{0,80}\\b" REDE "\\b"),
      base::Regex("\\b" REDE "\\b.{0,40}\\b" VERBO "\\b"),
  };
  return padroes[qual];
}

#undef VERBO
#undef REDE

// Lower case, every run of white space as one space, trimmed.
std::string normalizado(const std::string& texto) { return base::comEspacosUnidos(base::minusculas(texto)); }

} // namespace

bool pedidoPedePesquisaInternet(const std::string& texto) {
  const std::string t = normalizado(texto);
  if (t.empty()) return false;
  if (padrao(0).testar(t) || padrao(1).testar(t)) return false;
  if (padrao(2).testar(t) && padrao(3).testar(t)) return true;
  return padrao(4).testar(t) || padrao(5).testar(t);
}

} // namespace zerezi
