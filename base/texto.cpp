#include "base/texto.hpp"

#include <cstdint>
#include <cstring>

#include <glib.h>

namespace base {
namespace {

constexpr char32_t kSubstituto = 0xFFFD;

// Decodes the code point at texto[i] and moves i past it. An ill-formed
// sequence yields U+FFFD and is skipped up to where it stops being a valid
// prefix, the way WHATWG decoders (and so JavaScript peers) do.
char32_t decodificar(std::string_view texto, std::size_t& i) {
  auto b = static_cast<unsigned char>(texto[i++]);
  if (b < 0x80) return b;

  int seguintes;
  char32_t cp;
  unsigned char minimo = 0x80, maximo = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) {
    seguintes = 1;
    cp = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    seguintes = 2;
    cp = b & 0x0F;
    if (b == 0xE0) minimo = 0xA0; // overlong
    if (b == 0xED) maximo = 0x9F; // surrogates
  } else if (b >= 0xF0 && b <= 0xF4) {
    seguintes = 3;
    cp = b & 0x07;
    if (b == 0xF0) minimo = 0x90; // overlong
    if (b == 0xF4) maximo = 0x8F; // beyond U+10FFFF
  } else {
    return kSubstituto;
  }

  for (int k = 0; k < seguintes; ++k) {
    if (i >= texto.size()) return kSubstituto;
    auto c = static_cast<unsigned char>(texto[i]);
    if (c < minimo || c > maximo) return kSubstituto;
    minimo = 0x80;
    maximo = 0xBF;
    cp = (cp << 6) | (c & 0x3F);
    ++i;
  }
  return cp;
}

std::size_t unidadesUtf16(char32_t cp) { return cp >= 0x10000 ? 2 : 1; }

bool espacoDoTrim(char32_t cp) {
  switch (cp) {
  case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20:
  case 0xA0: case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F:
  case 0x3000: case 0xFEFF:
    return true;
  default:
    return cp >= 0x2000 && cp <= 0x200A;
  }
}

} // namespace

std::size_t comprimentoUtf16(std::string_view texto) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < texto.size();) {
    if (static_cast<unsigned char>(texto[i]) < 0x80) {
      ++i;
      ++n;
    } else {
      n += unidadesUtf16(decodificar(texto, i));
    }
  }
  return n;
}

std::string cortarUtf16(std::string_view texto, std::size_t maximo) {
  // A UTF-16 length never exceeds the byte length.
  if (texto.size() <= maximo) return std::string(texto);
  std::size_t unidades = 0;
  std::size_t i = 0;
  while (i < texto.size()) {
    std::size_t proximo = i;
    std::size_t u = unidadesUtf16(decodificar(texto, proximo));
    if (unidades + u > maximo) break;
    unidades += u;
    i = proximo;
  }
  return std::string(texto.substr(0, i));
}

std::string semOsUltimosUtf16(std::string_view texto, std::size_t unidades) {
  const std::size_t total = comprimentoUtf16(texto);
  if (unidades >= total) return {};
  // Rounding the kept length down never leaves half a code point behind.
  return cortarUtf16(texto, total - unidades);
}

std::string utf8Leniente(std::string_view texto) {
  std::string saida;
  saida.reserve(texto.size());
  for (std::size_t i = 0; i < texto.size();) {
    std::size_t inicio = i;
    // A valid U+FFFD comes out the same as a replacement.
    if (decodificar(texto, i) == kSubstituto) saida += "\xEF\xBF\xBD";
    else saida.append(texto.substr(inicio, i - inicio));
  }
  return saida;
}

bool utf8SemReparo(std::string_view texto) {
  const std::size_t n = texto.size();
  std::size_t i = 0;
  while (i < n) {
    // Eight ASCII bytes at a time: the common case of protocol text.
    if (i + 8 <= n) {
      std::uint64_t oito;
      std::memcpy(&oito, texto.data() + i, 8);
      if ((oito & 0x8080808080808080ULL) == 0) {
        i += 8;
        continue;
      }
    }
    if (static_cast<unsigned char>(texto[i]) < 0x80) {
      ++i;
      continue;
    }
    if (decodificar(texto, i) == kSubstituto) return false;
  }
  return true;
}

std::string aparar(std::string_view texto) { return std::string(apararVista(texto)); }

std::string semPrefixoDeExcecao(std::string_view erro) {
  constexpr std::string_view kPrefixo = "Exception: ";
  if (erro.starts_with(kPrefixo)) erro.remove_prefix(kPrefixo.size());
  return std::string(erro);
}

std::string_view apararVista(std::string_view texto) {
  std::size_t inicio = 0;
  while (inicio < texto.size()) {
    std::size_t i = inicio;
    if (!espacoDoTrim(decodificar(texto, i))) break;
    inicio = i;
  }
  std::size_t fim = texto.size();
  while (fim > inicio) {
    // Back up to the lead byte of the last code point.
    std::size_t lead = fim - 1;
    while (lead > inicio && fim - lead < 4 && (static_cast<unsigned char>(texto[lead]) & 0xC0) == 0x80) --lead;
    std::size_t i = lead;
    char32_t cp = decodificar(texto, i);
    if (i != fim || !espacoDoTrim(cp)) break;
    fim = lead;
  }
  return texto.substr(inicio, fim - inicio);
}

std::string minusculasAscii(std::string_view texto) {
  std::string saida(texto);
  for (char& c : saida)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return saida;
}

std::string minusculas(std::string_view texto) {
  const std::string valido = utf8Leniente(texto);
  gchar* baixo = g_utf8_strdown(valido.data(), static_cast<gssize>(valido.size()));
  std::string r = baixo ? baixo : "";
  g_free(baixo);
  return r;
}

} // namespace base
