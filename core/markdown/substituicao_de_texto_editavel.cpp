#include "core/markdown/substituicao_de_texto_editavel.hpp"

#include <algorithm>
#include <vector>

#include "core/markdown/texto_editavel.hpp"

namespace zerezi {

namespace {

struct Linha {
  std::size_t inicio = 0;
  std::size_t fim = 0;     // before the line end
  std::size_t proxima = 0; // after the line end
  bool crlf = false;
};

std::vector<Linha> linhasDe(std::string_view t) {
  std::vector<Linha> r;
  std::size_t i = 0;
  while (i < t.size()) {
    Linha l;
    l.inicio = i;
    const std::size_t lf = t.find('\n', i);
    l.fim = lf == std::string_view::npos ? t.size() : lf;
    l.proxima = lf == std::string_view::npos ? t.size() : lf + 1;
    if (l.fim > l.inicio && t[l.fim - 1] == '\r') {
      --l.fim;
      l.crlf = true;
    }
    r.push_back(l);
    i = l.proxima;
  }
  return r;
}

std::string semCr(std::string_view s) {
  std::string r;
  r.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') continue;
    r += s[i];
  }
  return r;
}

std::size_t espacosIniciais(std::string_view s) {
  std::size_t n = 0;
  while (n < s.size() && s[n] == ' ') ++n;
  return n;
}

struct Cerca {
  char marca = 0;
  std::size_t tamanho = 0;
  std::size_t recuo = 0;
  std::string_view info;
};

// An opening fence: at most three spaces, then three or more of one mark.
std::optional<Cerca> abertura(std::string_view s) {
  Cerca c;
  c.recuo = espacosIniciais(s);
  if (c.recuo > 3 || c.recuo >= s.size()) return std::nullopt;
  c.marca = s[c.recuo];
  if (c.marca != '`' && c.marca != '~') return std::nullopt;
  std::size_t i = c.recuo;
  while (i < s.size() && s[i] == c.marca) ++i;
  c.tamanho = i - c.recuo;
  if (c.tamanho < 3) return std::nullopt;
  c.info = s.substr(i);
  if (c.marca == '`' && c.info.find('`') != std::string_view::npos) return std::nullopt;
  return c;
}

bool fecha(std::string_view s, const Cerca& c) {
  std::size_t i = espacosIniciais(s);
  if (i > 3) return false;
  const std::size_t inicio = i;
  while (i < s.size() && s[i] == c.marca) ++i;
  if (i - inicio < c.tamanho) return false;
  for (; i < s.size(); ++i)
    if (s[i] != ' ' && s[i] != '\t') return false;
  return true;
}

} // namespace

std::optional<std::string> substituirBlocoDeTextoEditavel(std::string_view antigo, std::string_view texto,
                                                          std::string_view novo, int indice) {
  if (indice < 0) return std::nullopt;
  const std::string procurado = semCr(antigo);
  const auto linhas = linhasDe(texto);
  int vistos = 0;
  for (std::size_t i = 0; i < linhas.size(); ++i) {
    const Linha& a = linhas[i];
    const auto cerca = abertura(texto.substr(a.inicio, a.fim - a.inicio));
    if (!cerca) continue;
    std::size_t j = i + 1;
    while (j < linhas.size() && !fecha(texto.substr(linhas[j].inicio, linhas[j].fim - linhas[j].inicio), *cerca)) ++j;
    const bool fechada = j < linhas.size();
    // The content as the Markdown reader gives it: lines without the
    // fence's indentation, joined by LF, with no final line end.
    std::string conteudo;
    bool crlf = a.crlf;
    for (std::size_t k = i + 1; k < j; ++k) {
      std::string_view l = texto.substr(linhas[k].inicio, linhas[k].fim - linhas[k].inicio);
      l.remove_prefix(std::min(espacosIniciais(l), cerca->recuo));
      if (k > i + 1) conteudo += '\n';
      conteudo.append(l);
      crlf = crlf || linhas[k].crlf;
    }
    const std::size_t seguinte = j;
    if (linguagemDeTextoEditavel(cerca->info) && conteudo == procurado && vistos++ == indice) {
      const char* fimDeLinha = crlf ? "\r\n" : "\n";
      std::size_t de = a.proxima;
      std::size_t ate = fechada ? linhas[j].inicio : texto.size();
      std::string trecho;
      // A fence on the text's last line, with no line end of its own.
      if (a.proxima == a.fim && !novo.empty()) trecho += fimDeLinha;
      const std::string limpo = semCr(novo);
      std::size_t p = 0;
      bool primeira = true;
      while (!limpo.empty() && p <= limpo.size()) {
        const std::size_t q = std::min(limpo.find('\n', p), limpo.size());
        if (!primeira) trecho += fimDeLinha;
        primeira = false;
        if (q > p) trecho.append(cerca->recuo, ' ');
        trecho.append(limpo, p, q - p);
        p = q + 1;
      }
      const bool terminavaEmLinha = ate > de && texto[ate - 1] == '\n';
      if (!limpo.empty() && (fechada || terminavaEmLinha)) trecho += fimDeLinha;
      std::string r;
      r.reserve(texto.size() + trecho.size());
      r.append(texto.substr(0, de));
      r += trecho;
      r.append(texto.substr(ate));
      return r;
    }
    i = fechada ? seguinte : linhas.size();
  }
  return std::nullopt;
}

} // namespace zerezi
