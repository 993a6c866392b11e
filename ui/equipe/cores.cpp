#include "ui/equipe/cores.hpp"

#include <glib.h>

#include <cstdio>

#include "base/texto.hpp"

namespace zerezi {

const std::array<CorRgb, 8> kCoresDasPessoas{{{0x25, 0x63, 0xEB},
                                              {0x7C, 0x3A, 0xED},
                                              {0x0D, 0x94, 0x88},
                                              {0xDB, 0x27, 0x77},
                                              {0xEA, 0x58, 0x0C},
                                              {0x16, 0xA3, 0x4A},
                                              {0x08, 0x91, 0xB2},
                                              {0x93, 0x33, 0xEA}}};

const std::array<const char*, 10> kCoresDasEquipes{"#2563EB", "#7C3AED", "#0D9488", "#DB2777", "#EA580C",
                                                   "#16A34A", "#0891B2", "#9333EA", "#475569", "#CA8A04"};

std::string CorRgb::hex() const {
  char texto[8];
  std::snprintf(texto, sizeof texto, "#%02X%02X%02X", unsigned(r), unsigned(g), unsigned(b));
  return texto;
}

std::size_t indiceDaCor(std::string_view texto) {
  // The hash runs over UTF-16 code units, so a name outside the BMP gets the
  // same colour here as on the service's other clients.
  const std::string valido = base::utf8Leniente(texto);
  glong n = 0;
  gunichar2* u = g_utf8_to_utf16(valido.data(), glong(valido.size()), nullptr, &n, nullptr);
  std::uint32_t h = 0;
  for (glong i = 0; u && i < n; ++i) h = (31u * h + u[i]) & 0x7FFFFFFFu;
  g_free(u);
  return h % kCoresDasPessoas.size();
}

CorRgb corDe(std::string_view texto) { return kCoresDasPessoas[indiceDaCor(texto)]; }

std::optional<CorRgb> corDoHex(std::string_view texto) {
  std::string semCerquilha;
  for (char c : texto)
    if (c != '#') semCerquilha.push_back(c);
  const std::string_view v = base::apararVista(semCerquilha);
  if (v.size() != 6) return std::nullopt;
  std::uint32_t n = 0;
  for (char c : v) {
    const int d = g_ascii_xdigit_value(c);
    if (d < 0) return std::nullopt;
    n = n * 16 + std::uint32_t(d);
  }
  return CorRgb{std::uint8_t(n >> 16), std::uint8_t(n >> 8), std::uint8_t(n)};
}

CorRgb corDaEquipe(std::string_view semente, std::string_view cor) {
  if (auto c = corDoHex(cor)) return *c;
  return corDe(semente);
}

} // namespace zerezi
