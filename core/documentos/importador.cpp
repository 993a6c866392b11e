#include "core/documentos/importador.hpp"

#include <cstdint>

#include <glib.h>

#include "base/texto.hpp"

namespace zerezi {

std::string Importador::idLocal(std::string_view fonteId, std::string_view chaveEstavel) {
  const std::string chave = base::aparar(chaveEstavel);
  gchar* minusculas = g_utf8_strdown(chave.c_str(), static_cast<gssize>(chave.size()));
  std::string texto = "zerezi-import/v2/" + std::string(fonteId) + "/" + (minusculas ? minusculas : "");
  g_free(minusculas);
  gchar* resumo = g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(texto.data()),
                                              texto.size());
  std::string hex(resumo);
  g_free(resumo);
  return "imp-" + hex.substr(0, 40);
}

std::string Importador::idLegado(std::string_view caminho) {
  // One-at-a-time over the path's UTF-16 code units, in 32 bits.
  std::uint32_t h = 0;
  glong n = 0;
  const std::string s(caminho);
  gunichar2* unidades = g_utf8_to_utf16(s.c_str(), static_cast<glong>(s.size()), nullptr, &n, nullptr);
  if (!unidades) {
    const std::string limpo = base::utf8Leniente(s);
    unidades = g_utf8_to_utf16(limpo.c_str(), static_cast<glong>(limpo.size()), nullptr, &n, nullptr);
  }
  for (glong i = 0; unidades && i < n; ++i) {
    h += unidades[i];
    h += h << 10;
    h ^= h >> 6;
  }
  g_free(unidades);
  h += h << 3;
  h ^= h >> 11;
  h += h << 15;
  h &= 0x3fffffffu;
  if (h == 0) h = 1;
  return "imp-" + std::to_string(h);
}

} // namespace zerezi
