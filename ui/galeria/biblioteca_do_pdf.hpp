#pragma once
// Poppler is opened the first time a PDF page is drawn, not at start-up:
// with it come NSS and its image codecs, about 2 MB that the first page
// never uses.
#include <poppler.h>

namespace zerezi::galeria {

struct BibliotecaDoPdf {
  decltype(&poppler_document_new_from_bytes) documentoDeBytes;
  decltype(&poppler_document_get_n_pages) quantasPaginas;
  decltype(&poppler_document_get_page) pagina;
  decltype(&poppler_page_get_size) tamanhoDaPagina;
  decltype(&poppler_page_render) desenharPagina;
  // Null in a library without text extraction: pages still draw.
  decltype(&poppler_page_get_text) textoDaPagina;
};

// Loaded once, from any thread; nullptr when the library is missing or
// lacks a function, and a PDF then has no preview.
const BibliotecaDoPdf* bibliotecaDoPdf();

} // namespace zerezi::galeria
