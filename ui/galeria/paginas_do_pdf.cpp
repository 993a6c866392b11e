#include "ui/galeria/paginas_do_pdf.hpp"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>

#include <cairo.h>

#include "app/galeria/midia.hpp"
#include "ui/galeria/biblioteca_do_pdf.hpp"

namespace zerezi::galeria {

namespace {

cairo_status_t juntar(void* destino, const unsigned char* dados, unsigned int n) {
  static_cast<std::string*>(destino)->append(reinterpret_cast<const char*>(dados), n);
  return CAIRO_STATUS_SUCCESS;
}

std::optional<std::string> pagina(const BibliotecaDoPdf& pdf, PopplerDocument* doc, int i) {
  PopplerPage* p = pdf.pagina(doc, i);
  if (!p) return std::nullopt;
  double w = 0, h = 0;
  pdf.tamanhoDaPagina(p, &w, &h);
  const double escala = kPontosPorPolegada / 72.0;
  const int lw = std::max(1, static_cast<int>(std::ceil(w * escala)));
  const int lh = std::max(1, static_cast<int>(std::ceil(h * escala)));
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, lw, lh);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_scale(cr, escala, escala);
  pdf.desenharPagina(p, cr);
  const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  std::string png;
  const bool gravou = ok && cairo_surface_write_to_png_stream(s, juntar, &png) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(s);
  g_object_unref(p);
  if (!gravou) return std::nullopt;
  return png;
}

} // namespace

PaginasDoPdf rasterizarBytes(const std::string& bytes, std::shared_ptr<AcompanhamentoDoPdf> acompanhar) {
  PaginasDoPdf r;
  if (static_cast<std::int64_t>(bytes.size()) > kTetoDoPdf) {
    r.semPrevia = true;
    return r;
  }
  const BibliotecaDoPdf* pdf = bibliotecaDoPdf();
  if (!pdf) {
    r.semPrevia = true;
    return r;
  }
  GBytes* b = g_bytes_new(bytes.data(), bytes.size());
  PopplerDocument* doc = pdf->documentoDeBytes(b, nullptr, nullptr);
  g_bytes_unref(b);
  if (!doc) {
    r.semPrevia = true;
    return r;
  }
  const int total = pdf->quantasPaginas(doc);
  const int queridas = std::min(total, kPaginasDoPdf);
  r.terminou = true;
  for (int i = 0; i < queridas; ++i) {
    if (acompanhar && acompanhar->parar) {
      r.terminou = false;
      break;
    }
    auto png = pagina(*pdf, doc, i);
    if (!png) {
      r.terminou = false;
      break;
    }
    if (acompanhar) {
      struct Entrega {
        std::shared_ptr<AcompanhamentoDoPdf> a;
        std::string png;
      };
      g_idle_add(
          +[](gpointer d) -> gboolean {
            std::unique_ptr<Entrega> e(static_cast<Entrega*>(d));
            if (!e->a->parar && e->a->aoPaginar) e->a->aoPaginar(e->png);
            return G_SOURCE_REMOVE;
          },
          new Entrega{acompanhar, *png});
    }
    r.pngs.push_back(std::move(*png));
  }
  g_object_unref(doc);
  r.semPrevia = r.pngs.empty();
  return r;
}

base::Tarefa<PaginasDoPdf> rasterizarPdf(std::string caminho, std::shared_ptr<AcompanhamentoDoPdf> acompanhar) {
  auto trabalho = [caminho = std::move(caminho), acompanhar = std::move(acompanhar)]() -> PaginasDoPdf {
    std::error_code ec;
    const auto tamanho = std::filesystem::file_size(caminho, ec);
    if (ec || tamanho > static_cast<std::uintmax_t>(kTetoDoPdf)) return PaginasDoPdf{{}, true, false};
    std::ifstream in(caminho, std::ios::binary);
    if (!in) return PaginasDoPdf{{}, true, false};
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return rasterizarBytes(bytes, acompanhar);
  };
  PaginasDoPdf r = co_await base::emTrabalhador(std::move(trabalho));
  co_return r;
}

namespace {

struct DocumentoDoPdf {
  PopplerDocument* doc = nullptr;
  DocumentoDoPdf(const BibliotecaDoPdf& pdf, const std::string& bytes) {
    GBytes* b = g_bytes_new(bytes.data(), bytes.size());
    doc = pdf.documentoDeBytes(b, nullptr, nullptr);
    g_bytes_unref(b);
  }
  ~DocumentoDoPdf() {
    if (doc) g_object_unref(doc);
  }
  DocumentoDoPdf(const DocumentoDoPdf&) = delete;
  DocumentoDoPdf& operator=(const DocumentoDoPdf&) = delete;
};

} // namespace

std::optional<std::string> primeiraPaginaDoPdf(const std::string& bytes) {
  if (static_cast<std::int64_t>(bytes.size()) > kTetoDoPdf) return std::nullopt;
  const BibliotecaDoPdf* pdf = bibliotecaDoPdf();
  if (!pdf) return std::nullopt;
  DocumentoDoPdf d(*pdf, bytes);
  if (!d.doc || pdf->quantasPaginas(d.doc) < 1) return std::nullopt;
  return pagina(*pdf, d.doc, 0);
}

} // namespace zerezi::galeria
