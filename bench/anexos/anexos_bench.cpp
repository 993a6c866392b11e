// Attaches, as a paste or a drop would, a PDF of just under 20 MiB and a
// 12-megapixel photo (4000 × 3000), both made here, and reports per run
// (median and worst of the runs):
//   - the wall time of storing each and both;
//   - the longest gap of the main loop meanwhile (one frame is 16 ms).
//
// Run: build/bench/anexos/anexos_bench [runs, default 5]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>

#include "app/estado/nucleo/familia.hpp"
#include "base/fluxo.hpp"
#include "base/tarefa.hpp"
#include "bench/comum/ambiente.hpp"
#include "bench/comum/figura.hpp"
#include "bench/comum/sonda.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/content_part.hpp"
#include "tests/data/preferencias/apoio.hpp"
#include "ui/anexos/anexos.hpp"

namespace {

using namespace zerezi;
using Relogio = std::chrono::steady_clock;

double ms(Relogio::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Ambiente : bancada::Ambiente {
  Ambiente() : bancada::Ambiente("anexos-bench") {}
};

// A PDF header and trailer around random bytes: the size of a scanned
// document, with no text layer to find.
std::string pdfGrande() {
  std::string r = "%PDF-1.4\n";
  std::mt19937_64 gerador(3);
  r.reserve(20971520);
  while (r.size() < 20971520 - 64) {
    const auto v = gerador();
    r.append(reinterpret_cast<const char*>(&v), sizeof v);
  }
  r += "\n%%EOF\n";
  return r;
}

// A photo-like picture: smooth gradients with grain, encoded as JPEG at 92.
std::string foto() {
  const int w = 4000, h = 3000;
  GdkPixbuf* p = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, w, h);
  guchar* px = gdk_pixbuf_get_pixels(p);
  const int passo = gdk_pixbuf_get_rowstride(p);
  std::mt19937 gerador(5);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      guchar* c = px + y * passo + x * 3;
      const int grao = static_cast<int>(gerador() % 24);
      c[0] = static_cast<guchar>((x * 255 / w + grao) & 0xff);
      c[1] = static_cast<guchar>((y * 255 / h + grao) & 0xff);
      c[2] = static_cast<guchar>(((x + y) * 127 / (w + h) + 64 + grao) & 0xff);
    }
  gchar* saida = nullptr;
  gsize n = 0;
  gdk_pixbuf_save_to_buffer(p, &saida, &n, "jpeg", nullptr, "quality", "92", nullptr);
  g_object_unref(p);
  std::string r(saida, n);
  g_free(saida);
  return r;
}

using bancada::Figura;

struct Medida {
  double parede = 0, lacuna = 0;
  std::size_t partes = 0;
};

Medida medir(Ambiente& amb, std::vector<ArquivoDeEntrada> arquivos) {
  Medida m;
  double maior = 0;
  auto ultimo = Relogio::now();
  bancada::Sonda sonda([&] {
    const auto agora = Relogio::now();
    maior = std::max(maior, ms(agora - ultimo));
    ultimo = agora;
    return true;
  });
  const auto t0 = Relogio::now();
  ultimo = t0;
  // The PDF has no text layer: its "not read" notice is expected and not shown.
  auto partes = base::rodar(separarEGuardar(*amb.estado, std::move(arquivos), [](const std::string&, bool) {}));
  const auto t1 = Relogio::now();
  m.parede = ms(t1 - t0);
  m.lacuna = std::max(maior, ms(t1 - ultimo));
  m.partes = partes.size();
  return m;
}

} // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  Ambiente amb;
  const std::string entrada = amb.raiz + "/entrada";
  std::filesystem::create_directories(entrada);
  const std::string caminhoDoPdf = entrada + "/digitalizado.pdf", caminhoDaFoto = entrada + "/foto.jpg";
  const std::string pdf = pdfGrande(), jpeg = foto();
  g_file_set_contents(caminhoDoPdf.c_str(), pdf.data(), static_cast<gssize>(pdf.size()), nullptr);
  g_file_set_contents(caminhoDaFoto.c_str(), jpeg.data(), static_cast<gssize>(jpeg.size()), nullptr);
  const ArquivoDeEntrada doPdf{.caminho = caminhoDoPdf, .nome = "digitalizado.pdf"};
  const ArquivoDeEntrada daFoto{.caminho = caminhoDaFoto, .nome = "foto.jpg"};

  Figura paredePdf, lacunaPdf, paredeFoto, lacunaFoto, paredeAmbos, lacunaAmbos;
  for (int i = 0; i < rodadas; ++i) {
    auto a = medir(amb, {doPdf});
    auto b = medir(amb, {daFoto});
    auto c = medir(amb, {daFoto, doPdf});
    if (a.partes != 1 || b.partes != 1 || c.partes != 2) {
      std::fprintf(stderr, "partes inesperadas: %zu %zu %zu\n", a.partes, b.partes, c.partes);
      return 1;
    }
    paredePdf.somar(a.parede);
    lacunaPdf.somar(a.lacuna);
    paredeFoto.somar(b.parede);
    lacunaFoto.somar(b.lacuna);
    paredeAmbos.somar(c.parede);
    lacunaAmbos.somar(c.lacuna);
  }
  std::printf("inputs: PDF %.1f MiB, photo 4000x3000 JPEG %.1f MiB\n", pdf.size() / 1048576.0,
              jpeg.size() / 1048576.0);
  std::printf("per attachment (median / worst of %d):\n", rodadas);
  std::printf("  PDF     wall %8.1f / %8.1f ms   longest loop gap %6.2f / %6.2f ms\n", paredePdf.mediana(),
              paredePdf.pior(), lacunaPdf.mediana(), lacunaPdf.pior());
  std::printf("  photo   wall %8.1f / %8.1f ms   longest loop gap %6.2f / %6.2f ms\n", paredeFoto.mediana(),
              paredeFoto.pior(), lacunaFoto.mediana(), lacunaFoto.pior());
  std::printf("  both    wall %8.1f / %8.1f ms   longest loop gap %6.2f / %6.2f ms\n", paredeAmbos.mediana(),
              paredeAmbos.pior(), lacunaAmbos.mediana(), lacunaAmbos.pior());
  const double pior = std::max({lacunaPdf.pior(), lacunaFoto.pior(), lacunaAmbos.pior()});
  std::printf("longest main-loop gap: %.2f ms — %s\n", pior, pior <= 16 ? "within one frame" : "OVER one frame");
  return 0;
}
