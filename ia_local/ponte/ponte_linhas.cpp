#include "ia_local/ponte/ponte_linhas.hpp"

#include <algorithm>

#include "base/texto.hpp"

namespace zerezi {

namespace leitor_de_linhas {

// Length of the valid-so-far tail of `b` that may still become one UTF-8
// character with the next bytes (0 when the text ends on a boundary).
std::size_t caudaIncompleta(std::string_view b) {
  const std::size_t n = b.size();
  for (std::size_t k = 1; k <= 3 && k <= n; ++k) {
    const auto c = static_cast<unsigned char>(b[n - k]);
    if ((c & 0xC0) == 0x80) continue; // a continuation byte: look further back
    const std::size_t precisa = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 1;
    return precisa > k ? k : 0;
  }
  return 0;
}

} // namespace leitor_de_linhas

// Counted by lead bytes: g_utf8_strlen would stop at a NUL, and a line of
// NULs would then never grow past any limit.
std::size_t caracteresDaLinha(std::string_view linha) {
  return static_cast<std::size_t>(
      std::count_if(linha.begin(), linha.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

LinhasLidas lerLinhas(LeitorDeLinhas& leitor, std::string_view bytes, std::size_t limite) {
  using namespace leitor_de_linhas;
  LinhasLidas lidas;
  std::string junto;
  std::string_view entrada = bytes;
  if (!leitor.bytesPendentes.empty()) {
    junto = std::move(leitor.bytesPendentes);
    junto.append(bytes);
    entrada = junto;
  }
  const std::size_t cauda = caudaIncompleta(entrada);
  leitor.bytesPendentes.assign(entrada.substr(entrada.size() - cauda));
  entrada.remove_suffix(cauda);
  std::string reparado;
  if (!base::utf8SemReparo(entrada)) {
    reparado = base::utf8Leniente(entrada);
    entrada = reparado;
  }

  std::size_t i = 0;
  for (;;) {
    const std::size_t nl = entrada.find('\n', i);
    const std::string_view pedaco = entrada.substr(i, nl == std::string_view::npos ? std::string_view::npos : nl - i);
    const std::size_t total = leitor.guardados + caracteresDaLinha(pedaco);
    if (total > limite) {
      // Checked before keeping: an over-long line never sits here whole.
      lidas.excedeu = true;
      leitor = LeitorDeLinhas();
      return lidas;
    }
    leitor.buffer.append(pedaco);
    if (nl == std::string_view::npos) {
      leitor.guardados = total;
      return lidas;
    }
    std::string linha = std::move(leitor.buffer);
    leitor.buffer.clear();
    leitor.guardados = 0;
    if (!linha.empty()) lidas.linhas.push_back(std::move(linha));
    i = nl + 1;
  }
}

} // namespace zerezi
