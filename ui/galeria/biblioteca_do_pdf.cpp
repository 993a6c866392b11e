#include "ui/galeria/biblioteca_do_pdf.hpp"

#include <dlfcn.h>

#include <glib.h>

namespace zerezi::galeria {

namespace {

template <typename F>
bool resolverDoPdf(void* lib, const char* nome, F& destino) {
  destino = reinterpret_cast<F>(dlsym(lib, nome));
  return destino != nullptr;
}

const BibliotecaDoPdf* carregarDoPdf() {
  // Kept open for the rest of the process, as a linked library would be.
  void* lib = dlopen(ZEREZI_POPPLER_GLIB, RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    g_warning("[pdf] %s", dlerror());
    return nullptr;
  }
  static BibliotecaDoPdf b;
  const bool ok = resolverDoPdf(lib, "poppler_document_new_from_bytes", b.documentoDeBytes) &&
                  resolverDoPdf(lib, "poppler_document_get_n_pages", b.quantasPaginas) &&
                  resolverDoPdf(lib, "poppler_document_get_page", b.pagina) &&
                  resolverDoPdf(lib, "poppler_page_get_size", b.tamanhoDaPagina) &&
                  resolverDoPdf(lib, "poppler_page_render", b.desenharPagina);
  b.textoDaPagina = reinterpret_cast<decltype(b.textoDaPagina)>(dlsym(lib, "poppler_page_get_text"));
  if (!ok) g_warning("[pdf] %s: função ausente", ZEREZI_POPPLER_GLIB);
  return ok ? &b : nullptr;
}

} // namespace

const BibliotecaDoPdf* bibliotecaDoPdf() {
  static const BibliotecaDoPdf* b = carregarDoPdf();
  return b;
}

} // namespace zerezi::galeria
