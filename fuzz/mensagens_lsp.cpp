// A language server's output as the session reads it from the pipe: framed
// messages cut into chunks where the first byte says, answers to the ids
// awaited, diagnostics. Cut anywhere, the bytes must read the same.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/inteligencia/lsp_sessao.hpp"

namespace {

zerezi::lsp::LeituraLsp lerEmPedacos(std::string_view saida, std::size_t passo) {
  zerezi::lsp::LeituraLsp leitura;
  leitura.pendentes = {0, 1, 2, 3, -1};
  for (std::size_t i = 0; i < saida.size(); i += passo) {
    const std::string_view pedaco = saida.substr(i, passo);
    leitura.ler(pedaco.data(), pedaco.size());
  }
  return leitura;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t n) {
  if (n == 0) return 0;
  const std::string_view saida(reinterpret_cast<const char*>(dados) + 1, n - 1);
  const auto inteira = lerEmPedacos(saida, saida.size() + 1);
  const auto cortada = lerEmPedacos(saida, dados[0] % 31 + 1);
  if (inteira.quebrada() != cortada.quebrada() || inteira.respostas.size() != cortada.respostas.size() ||
      inteira.diagnosticos.size() != cortada.diagnosticos.size())
    std::abort();
  for (const auto& [id, r] : inteira.respostas) {
    if (!inteira.pendentes.contains(id)) std::abort();
    (void)r.resultado.json().dump();
  }
  return 0;
}
