// A notebook file read by the file tools: parsed, shown to the model,
// changed and written back. What is written reads back to the same cells.
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>

#include "core/documentos/notebook_jupyter.hpp"
#include "data/preferencias/store.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t n) {
  const std::string texto(reinterpret_cast<const char*>(dados), n);
  try {
    auto nb = zerezi::NotebookJupyter::ler(texto);
    (void)nb.renderizar();
    const int quantas = nb.quantidade();
    for (int i = 1; i <= quantas; ++i) (void)nb.fonteDe(i);
    const auto volta = zerezi::NotebookJupyter::ler(nb.serializar());
    if (volta.quantidade() != quantas) std::abort();
    nb.inserir(1, "x = 1", std::nullopt);
    if (quantas > 0) nb.substituir(quantas, "# t", std::string("markdown"));
    nb.remover(1);
    (void)zerezi::NotebookJupyter::ler(nb.serializar()).renderizar();
  } catch (const zerezi::ErroDeFormato&) {
  }
  return 0;
}
