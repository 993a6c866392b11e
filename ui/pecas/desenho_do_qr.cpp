#include "ui/pecas/desenho_do_qr.hpp"

#include <cairo.h>
#include <dlfcn.h>
#include <glib.h>
#include <qrencode.h>

#include <cmath>

#include "base/biblioteca_dinamica.hpp"

#ifndef ZEREZI_QRENCODE
#define ZEREZI_QRENCODE "libqrencode.so.4"
#endif

namespace zerezi {

namespace {

struct BibliotecaDoQr {
  decltype(&QRcode_encodeString) codificar = nullptr;
  decltype(&QRcode_free) soltar = nullptr;
};

// Opened with the first QR shown, and kept for the rest of the process.
const BibliotecaDoQr* bibliotecaDoQr() {
  static const BibliotecaDoQr* b = []() -> const BibliotecaDoQr* {
    void* lib = dlopen(ZEREZI_QRENCODE, RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
      g_warning("[qr] %s", dlerror());
      return nullptr;
    }
    static BibliotecaDoQr q;
    if (base::resolverSimbolo(lib, "QRcode_encodeString", q.codificar) &&
        base::resolverSimbolo(lib, "QRcode_free", q.soltar))
      return &q;
    g_warning("[qr] %s: função ausente", ZEREZI_QRENCODE);
    return nullptr;
  }();
  return b;
}

QRcode* codificar(const BibliotecaDoQr* b, const std::string& texto) {
  if (!b || texto.empty()) return nullptr;
  // Version 0 lets the library pick the smallest symbol that holds the text.
  return b->codificar(texto.c_str(), 0, QR_ECLEVEL_L, QR_MODE_8, 1);
}

} // namespace

bool cabeNumQr(const std::string& texto) {
  const BibliotecaDoQr* b = bibliotecaDoQr();
  QRcode* q = codificar(b, texto);
  if (!q) return false;
  b->soltar(q);
  return true;
}

bool desenharQr(cairo_t* cr, const std::string& texto, double lado, double margem) {
  const BibliotecaDoQr* b = bibliotecaDoQr();
  QRcode* q = codificar(b, texto);
  if (!q) return false;
  double m = 0, x0 = 0;
  if (margem < 0) {
    // The white quiet zone of four modules that readers need around the symbol.
    const int borda = 4;
    m = lado / (q->width + 2 * borda);
    x0 = borda * m;
  } else {
    // Whole pixels per module where they fit, so that no module blurs into
    // its neighbour; the symbol is then centred in what is left.
    const double util = lado - 2 * margem;
    m = util / q->width;
    if (m >= 1) m = std::floor(m);
    x0 = (lado - m * q->width) / 2;
  }
  cairo_save(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_rectangle(cr, 0, 0, lado, lado);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  for (int y = 0; y < q->width; ++y)
    for (int x = 0; x < q->width; ++x)
      if (q->data[y * q->width + x] & 1) cairo_rectangle(cr, x0 + x * m, x0 + y * m, m, m);
  cairo_fill(cr);
  cairo_restore(cr);
  b->soltar(q);
  return true;
}

} // namespace zerezi
