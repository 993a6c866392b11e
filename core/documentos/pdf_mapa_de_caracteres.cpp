#include "core/documentos/pdf_mapa_de_caracteres.hpp"

#include <algorithm>

#include "core/documentos/pdf_texto.hpp"

namespace zerezi::leitor_pdf {

// Apart from the reader's own helpers, which a unity batch puts beside these.
namespace mapas {
namespace {

// What one mapped code costs the file's maps beside its text.
constexpr std::size_t kCustoDoCodigo = 16;
// Codes a string can carry: one byte or two.
constexpr std::uint32_t kMaiorCodigo = 0xFFFF;

bool branco(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::size_t pularBrancos(std::string_view t, std::size_t i) {
  while (i < t.size() && branco(t[i])) ++i;
  return i;
}

// The text between each `abre` and the first `fecha` after it, left to
// right, as a lazy abre([\s\S]*?)fecha finds them. One pass: once a `fecha`
// is missing, no later `abre` has one either.
template <typename F>
void blocos(std::string_view t, std::string_view abre, std::string_view fecha, F&& cada) {
  for (std::size_t p = 0;;) {
    const std::size_t a = t.find(abre, p);
    if (a == std::string_view::npos) return;
    const std::size_t b = t.find(fecha, a + abre.size());
    if (b == std::string_view::npos) return;
    if (!cada(t.substr(a + abre.size(), b - a - abre.size()))) return;
    p = b + fecha.size();
  }
}

struct Hex {
  std::string_view digitos;
  std::size_t depois;
};

// <([0-9A-Fa-f]+)> at i.
std::optional<Hex> hexEm(std::string_view t, std::size_t i) {
  if (i >= t.size() || t[i] != '<') return std::nullopt;
  std::size_t j = i + 1;
  while (j < t.size() && valorHex(t[j]) >= 0) ++j;
  if (j == i + 1 || j >= t.size() || t[j] != '>') return std::nullopt;
  return Hex{t.substr(i + 1, j - i - 1), j + 1};
}

// `n` hexadecimal strings apart by white space at i; the position after.
template <std::size_t n>
std::optional<std::size_t> hexesEm(std::string_view t, std::size_t i, std::string_view (&saida)[n]) {
  for (std::size_t k = 0; k < n; ++k) {
    if (k) i = pularBrancos(t, i);
    const auto h = hexEm(t, i);
    if (!h) return std::nullopt;
    saida[k] = h->digitos;
    i = h->depois;
  }
  return i;
}

// Every match of `n` such strings, left to right, as the pattern's search
// finds them; a start fails at most a few strings in, so the walk is linear.
template <std::size_t n, typename F>
void cadaGrupo(std::string_view t, F&& cada) {
  std::string_view h[n];
  for (std::size_t i = t.find('<'); i != std::string_view::npos;) {
    if (auto depois = hexesEm(t, i, h)) {
      cada(h);
      i = t.find('<', *depois);
    } else {
      i = t.find('<', i + 1);
    }
  }
}

std::string deUnidades(const std::vector<std::uint16_t>& u) {
  std::string s;
  for (std::size_t i = 0; i < u.size(); ++i) {
    std::uint32_t c = u[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < u.size() && u[i + 1] >= 0xDC00 && u[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (u[i + 1] - 0xDC00);
      ++i;
    }
    utf8De(c, s);
  }
  return s;
}

std::vector<std::uint16_t> utf16(std::string_view hex) {
  std::vector<std::uint16_t> u;
  for (std::size_t i = 0; i + 3 <= hex.size(); i += 4) {
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < 4; ++k) v = v * 16 + (i + k < hex.size() ? valorHex(hex[i + k]) : 0);
    u.push_back(static_cast<std::uint16_t>(v));
  }
  return u;
}

std::optional<std::uint32_t> codigo(std::string_view hex) {
  std::uint64_t v = 0;
  for (char c : hex) {
    v = v * 16 + static_cast<std::uint64_t>(valorHex(c));
    if (v > 0xFFFFFFFFu) return std::nullopt;
  }
  return static_cast<std::uint32_t>(v);
}

} // namespace
} // namespace mapas

int valorHex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void utf8De(std::uint32_t cp, std::string& s) {
  if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD;
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | (cp >> 6));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (cp >> 18));
    s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

void MapaDeCodigos::por(std::uint32_t codigo, std::string_view texto) {
  algum_ = true;
  entradas_.push_back({codigo, static_cast<std::uint32_t>(textos_.size()), static_cast<std::uint32_t>(texto.size())});
  textos_ += texto;
}

void MapaDeCodigos::fechar() {
  std::stable_sort(entradas_.begin(), entradas_.end(),
                   [](const Entrada& a, const Entrada& b) { return a.codigo < b.codigo; });
  // Of a code given twice, the later entry stays.
  std::size_t fim = 0;
  for (std::size_t i = 0; i < entradas_.size(); ++i) {
    if (i + 1 < entradas_.size() && entradas_[i + 1].codigo == entradas_[i].codigo) continue;
    entradas_[fim++] = entradas_[i];
  }
  entradas_.resize(fim);
  entradas_.shrink_to_fit();
}

std::optional<std::string_view> MapaDeCodigos::achar(std::uint32_t codigo) const {
  auto it = std::lower_bound(entradas_.begin(), entradas_.end(), codigo,
                             [](const Entrada& e, std::uint32_t c) { return e.codigo < c; });
  if (it == entradas_.end() || it->codigo != codigo) return std::nullopt;
  return std::string_view(textos_).substr(it->inicio, it->tamanho);
}

CMap lerCMap(std::string_view texto, std::size_t& restante) {
  using namespace mapas;
  CMap r;
  std::uint32_t maior = 0;
  auto mapear = [&](std::uint32_t c, const std::string& t) {
    maior = std::max(maior, c);
    if (c > kMaiorCodigo) {
      r.mapa.marcar();
      return;
    }
    const std::size_t custo = kCustoDoCodigo + t.size();
    if (custo > restante) throw ErroDeTetoDoPdf("mapas de caracteres do PDF grandes demais");
    restante -= custo;
    r.mapa.por(c, t);
  };
  blocos(texto, "beginbfchar", "endbfchar", [&](std::string_view bloco) {
    cadaGrupo<2>(bloco, [&](std::string_view (&h)[2]) {
      if (auto c = codigo(h[0])) mapear(*c, deUnidades(utf16(h[1])));
    });
    return true;
  });
  blocos(texto, "beginbfrange", "endbfrange", [&](std::string_view bloco) {
    // The array form first: <baixo> <alto> [<texto> ...], each text the next code's.
    std::string resto;
    std::size_t copiado = 0;
    std::string_view h[2];
    for (std::size_t i = bloco.find('<'); i != std::string_view::npos;) {
      const auto depois = hexesEm(bloco, i, h);
      const std::size_t abre = depois ? mapas::pularBrancos(bloco, *depois) : 0;
      if (!depois || abre >= bloco.size() || bloco[abre] != '[') {
        i = bloco.find('<', i + 1);
        continue;
      }
      const std::size_t fecha = bloco.find(']', abre + 1);
      if (fecha == std::string_view::npos) break;
      if (auto baixo = codigo(h[0])) {
        std::uint32_t c = *baixo;
        cadaGrupo<1>(bloco.substr(abre + 1, fecha - abre - 1),
                     [&](std::string_view (&um)[1]) { mapear(c++, deUnidades(utf16(um[0]))); });
      }
      // What the arrays took is not read again as start-form entries.
      resto.append(bloco.substr(copiado, i - copiado)).append(" ");
      copiado = fecha + 1;
      i = bloco.find('<', copiado);
    }
    resto.append(bloco.substr(copiado));
    cadaGrupo<3>(resto, [&](std::string_view (&t)[3]) {
      auto baixo = codigo(t[0]), alto = codigo(t[1]);
      if (!baixo || !alto || *alto < *baixo || *alto - *baixo > 65535) return;
      const std::vector<std::uint16_t> destino = utf16(t[2]);
      // Codes no string can reach are counted, never spelt out.
      const std::uint32_t ate = std::min(*alto, kMaiorCodigo);
      for (std::uint32_t c = *baixo; c <= ate; ++c) {
        std::vector<std::uint16_t> u = destino;
        if (!u.empty()) u.back() = static_cast<std::uint16_t>(u.back() + (c - *baixo));
        mapear(c, deUnidades(u));
      }
      if (*alto > kMaiorCodigo) mapear(*alto, {});
    });
    return true;
  });
  r.mapa.fechar();
  r.bytes = maior > 255 ? 2 : 1;
  blocos(texto, "begincodespacerange", "endcodespacerange", [&](std::string_view bloco) {
    for (std::size_t i = bloco.find('<'); i != std::string_view::npos; i = bloco.find('<', i + 1)) {
      if (auto h = hexEm(bloco, i)) {
        r.bytes = static_cast<int>(std::clamp<std::size_t>((h->digitos.size() + 1) / 2, 1, 2));
        break;
      }
    }
    return false;
  });
  return r;
}

} // namespace zerezi::leitor_pdf
