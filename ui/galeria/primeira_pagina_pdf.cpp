#include "ui/galeria/primeira_pagina_pdf.hpp"

#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

#include "core/previa/previa_pdf.hpp"
#include "ui/galeria/biblioteca_do_pdf.hpp"

namespace zerezi {
namespace {

constexpr std::size_t kTetoDaPrimeiraPagina = 26214400;
constexpr int kLadoMaximoDaPrimeiraPagina = 2048;

// Read and set on the main loop only: one render at a time.
bool g_renderizandoPdf = false;

cairo_status_t juntarPngDaPrimeiraPagina(void* destino, const unsigned char* dados, unsigned int n) {
  static_cast<std::string*>(destino)->append(reinterpret_cast<const char*>(dados), n);
  return CAIRO_STATUS_SUCCESS;
}

// On a worker: the bound, then poppler draws page 0 at 72 × escala dpi.
std::optional<std::string> renderizarPrimeiraPagina(const std::string& bytes, int largura) {
  const std::optional<double> lado = maiorCaixaPdf(bytes);
  if (!lado) return std::nullopt;
  const galeria::BibliotecaDoPdf* pdf = galeria::bibliotecaDoPdf();
  if (!pdf) return std::nullopt;
  const double escala = std::min(largura / *lado, kLadoMaximoDaPrimeiraPagina / *lado);
  GBytes* b = g_bytes_new(bytes.data(), bytes.size());
  PopplerDocument* doc = pdf->documentoDeBytes(b, nullptr, nullptr);
  g_bytes_unref(b);
  if (!doc) return std::nullopt;
  std::optional<std::string> png;
  if (PopplerPage* p = pdf->quantasPaginas(doc) > 0 ? pdf->pagina(doc, 0) : nullptr) {
    double w = 0, h = 0;
    pdf->tamanhoDaPagina(p, &w, &h);
    const int lw = static_cast<int>(std::lround(w * escala));
    const int lh = static_cast<int>(std::lround(h * escala));
    if (lw > 0 && lh > 0 && lw <= kLadoMaximoDaPrimeiraPagina + 1 && lh <= kLadoMaximoDaPrimeiraPagina + 1) {
      cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, lw, lh);
      cairo_t* cr = cairo_create(s);
      cairo_set_source_rgb(cr, 1, 1, 1);
      cairo_paint(cr);
      cairo_scale(cr, escala, escala);
      pdf->desenharPagina(p, cr);
      const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
      cairo_destroy(cr);
      std::string saida;
      if (ok && cairo_surface_write_to_png_stream(s, juntarPngDaPrimeiraPagina, &saida) == CAIRO_STATUS_SUCCESS)
        png = std::move(saida);
      cairo_surface_destroy(s);
    }
    g_object_unref(p);
  }
  g_object_unref(doc);
  return png;
}

struct RenderDaPrimeiraPagina {
  bool terminou = false;
  std::optional<std::string> png;
};

base::Tarefa<void> renderizarAoFundo(std::shared_ptr<RenderDaPrimeiraPagina> estado, std::string bytes, int largura) {
  try {
    auto desenhar = [bytes = std::move(bytes), largura] { return renderizarPrimeiraPagina(bytes, largura); };
    auto png = co_await base::emTrabalhador(std::move(desenhar));
    estado->png = std::move(png);
  } catch (...) {
    estado->png.reset();
  }
  estado->terminou = true;
  g_renderizandoPdf = false;
}

} // namespace

base::Tarefa<std::optional<std::string>> primeiraPaginaPdf(std::string bytes, int largura) {
  if (bytes.size() < 8 || bytes.size() > kTetoDaPrimeiraPagina || g_renderizandoPdf || bytes.compare(0, 4, "%PDF") != 0)
    co_return std::nullopt;
  g_renderizandoPdf = true;
  auto estado = std::make_shared<RenderDaPrimeiraPagina>();
  // The render runs on even after the caller gave up; the flag stays set until it ends.
  base::disparar(renderizarAoFundo(estado, std::move(bytes), std::clamp(largura, 32, 2048)), "primeira página do pdf");
  const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(12);
  while (!estado->terminou && std::chrono::steady_clock::now() < limite)
    co_await base::esperar(std::chrono::milliseconds(10));
  if (!estado->terminou) co_return std::nullopt;
  co_return std::move(estado->png);
}

} // namespace zerezi
