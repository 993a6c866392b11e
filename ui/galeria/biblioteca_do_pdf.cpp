#include "ui/galeria/biblioteca_do_pdf.hpp"

#include <dlfcn.h>

#include <glib.h>

#include "base/biblioteca_dinamica.hpp"

namespace zerezi::galeria {

namespace {

const BibliotecaDoPdf* carregarDoPdf() {
  // Kept open for the rest of the process, as a linked library would be.
  void* lib = dlopen(ZEREZI_POPPLER_GLIB, RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    g_warning("[pdf] %s", dlerror());
    return nullptr;
  }
  static BibliotecaDoPdf b;
  const bool ok = base::resolverSimbolo(lib, "poppler_document_new_from_bytes", b.documentoDeBytes) &&
                  base::resolverSimbolo(lib, "poppler_document_get_n_pages", b.quantasPaginas) &&
                  base::resolverSimbolo(lib, "poppler_document_get_page", b.pagina) &&
                  base::resolverSimbolo(lib, "poppler_page_get_size", b.tamanhoDaPagina) &&
                  base::resolverSimbolo(lib, "poppler_page_render", b.desenharPagina);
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
