#include "tests/ui/galeria/pdf_de_teste.hpp"

#include <cairo-pdf.h>
#include <cairo.h>

namespace teste {

namespace {

cairo_status_t juntar(void* destino, const unsigned char* dados, unsigned int n) {
  static_cast<std::string*>(destino)->append(reinterpret_cast<const char*>(dados), n);
  return CAIRO_STATUS_SUCCESS;
}

} // namespace

std::string pdfDeTeste(int paginas) {
  std::string bytes;
  cairo_surface_t* s = cairo_pdf_surface_create_for_stream(juntar, &bytes, 144, 72);
  cairo_t* cr = cairo_create(s);
  for (int i = 0; i < paginas; ++i) {
    cairo_move_to(cr, 10, 40);
    cairo_show_text(cr, std::to_string(i + 1).c_str());
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  cairo_surface_finish(s);
  cairo_surface_destroy(s);
  return bytes;
}

} // namespace teste
