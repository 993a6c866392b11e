// A report's media on the main loop's watch: an 8 MiB photo made the JPEG
// that is sent, and a 3840 x 2160 screenshot with covers made the PNG that is
// sent, each against its plain reference in the same run (the compactor
// called directly; cairo's PNG encode of the same surface), and the longest
// main-loop gap while each runs. Goals: at most 3x the reference, gaps of at
// most 16 ms. Also the capture of a 3840 x 2160 window, which is drawing and
// so runs on the loop.
//
// Run under an X server: xvfb-run -a build/bench/captura_do_relato/captura_do_relato_bench
#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/chat/midias/imagem_compacta.hpp"
#include "base/tarefa.hpp"
#include "bench/comum/figura.hpp"
#include "bench/comum/sonda.hpp"
#include "vexo/captura.hpp"
#include "vexo/midia_do_relato.hpp"
#include "vexo/nucleo/modelos.hpp"
#include "vexo/revisao_da_captura.hpp"

namespace fs = std::filesystem;
using Relogio = std::chrono::steady_clock;
using namespace zerezi;

namespace {

constexpr int kRodadas = 5;

double msDesde(Relogio::time_point t) { return std::chrono::duration<double, std::milli>(Relogio::now() - t).count(); }

// A noisy photo (noise keeps a JPEG large) of about 8 MiB.
std::vector<std::uint8_t> fotoDe8MiB() {
  std::mt19937 r(7);
  GdkPixbuf* p = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 4000, 3000);
  guint8* px = gdk_pixbuf_get_pixels(p);
  const int passo = gdk_pixbuf_get_rowstride(p);
  for (int y = 0; y < 3000; ++y)
    for (int x = 0; x < 4000 * 3; ++x) px[y * passo + x] = guint8((x * 7 + y * 3) / 40 + (r() & 63));
  std::vector<std::uint8_t> v;
  // The best quality that still fits 8 MiB.
  for (int q = 98; q >= 60 && v.empty(); --q) {
    gchar* buf = nullptr;
    gsize n = 0;
    const std::string qualidade = std::to_string(q);
    gdk_pixbuf_save_to_buffer(p, &buf, &n, "jpeg", nullptr, "quality", qualidade.c_str(), nullptr);
    if (n <= std::size_t(midia_do_relato::limiteDaMidia)) v.assign(buf, buf + n);
    g_free(buf);
  }
  g_object_unref(p);
  return v;
}

// A screenshot-like surface: bands of colour with text-like noise.
cairo_surface_t* telaDe4k() {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 3840, 2160);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 0.96, 0.96, 0.97);
  cairo_paint(cr);
  std::mt19937 r(3);
  for (int i = 0; i < 4000; ++i) {
    cairo_set_source_rgb(cr, (r() % 100) / 300.0, (r() % 100) / 300.0, (r() % 100) / 200.0);
    cairo_rectangle(cr, r() % 3800, r() % 2140, 4 + r() % 60, 6 + r() % 10);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  cairo_surface_flush(s);
  return s;
}

cairo_status_t paraVetor(void* d, const unsigned char* dados, unsigned int n) {
  auto* v = static_cast<std::vector<unsigned char>*>(d);
  v->insert(v->end(), dados, dados + n);
  return CAIRO_STATUS_SUCCESS;
}

// Runs `tarefa` to its end on the loop, with the gap probe running.
template <typename T>
double comSonda(base::Tarefa<T> tarefa, double& lacuna) {
  bancada::MaiorLacuna sonda;
  // Let the probe start ticking before the work begins.
  const auto fim = Relogio::now() + std::chrono::milliseconds(20);
  while (Relogio::now() < fim) g_main_context_iteration(nullptr, FALSE);
  sonda.ms = 0;
  sonda.ultima = Relogio::now();
  const auto t0 = Relogio::now();
  base::rodar(std::move(tarefa));
  const double ms = msDesde(t0);
  lacuna = std::max(lacuna, sonda.ms);
  return ms;
}

} // namespace

int main(int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "needs an X server (xvfb-run -a)\n");
    return 1;
  }
  // The photo: our whole preparation (file read, header checks, compaction on
  // a worker) against the compactor alone on the same bytes.
  const auto foto = fotoDe8MiB();
  if (foto.empty()) {
    std::fprintf(stderr, "could not make an 8 MiB photo\n");
    return 1;
  }
  char* pasta = g_dir_make_tmp("captura-do-relato-bench-XXXXXX", nullptr);
  const std::string caminho = std::string(pasta) + "/foto.jpg";
  g_file_set_contents(caminho.c_str(), reinterpret_cast<const char*>(foto.data()), gssize(foto.size()), nullptr);

  bancada::Figura preparar, compactar, cobrir, codificar, capturar;
  double lacunaFoto = 0, lacunaCobrir = 0, lacunaCaptura = 0;
  for (int i = 0; i < kRodadas; ++i) {
    ArquivoDeEntrada a;
    a.caminho = caminho;
    preparar.somar(comSonda(prepararMidiaDoRelato(a), lacunaFoto));
    const auto t0 = Relogio::now();
    auto c = imagem_compacta::compactarImagemEmBytes(foto);
    compactar.somar(msDesde(t0));
  }

  // The screenshot: the covers and the PNG on a worker, as the review makes
  // them, against cairo's PNG encode of the same surface.
  cairo_surface_t* tela = telaDe4k();
  const std::vector<CoberturaDaCaptura> coberturas{{0.1, 0.1, 0.2, 0.1}, {0.5, 0.6, 0.3, 0.2}, {0.0, 0.9, 1.0, 0.1}};
  std::size_t bytesCoberta = 0, bytesSimples = 0;
  for (int i = 0; i < kRodadas; ++i) {
    auto trabalho = [&]() -> base::Tarefa<void> {
      auto cobrirNoTrabalhador = [tela, &coberturas] { return capturaCobertaEmPng(tela, coberturas); };
      auto png = co_await base::emTrabalhador(std::move(cobrirNoTrabalhador));
      bytesCoberta = png.size();
    };
    cobrir.somar(comSonda(trabalho(), lacunaCobrir));
    std::vector<unsigned char> png;
    const auto t0 = Relogio::now();
    cairo_surface_write_to_png_stream(tela, paraVetor, &png);
    codificar.somar(msDesde(t0));
    bytesSimples = png.size();
  }
  cairo_surface_destroy(tela);

  // A window of 3840 x 2160 drawn into its 1920 x 1080 screenshot.
  GtkWidget* janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* grade = gtk_grid_new();
  for (int i = 0; i < 200; ++i)
    gtk_grid_attach(GTK_GRID(grade), gtk_label_new(("Linha de texto " + std::to_string(i)).c_str()), i % 10, i / 10, 1,
                    1);
  gtk_widget_set_size_request(grade, 3840, 2160);
  GtkWidget* limite = VexoCaptura::envolver(grade);
  gtk_container_add(GTK_CONTAINER(janela), limite);
  gtk_widget_show_all(janela);
  for (auto fim = Relogio::now() + std::chrono::milliseconds(500); Relogio::now() < fim;)
    g_main_context_iteration(nullptr, FALSE);
  int w = 0, h = 0;
  for (int i = 0; i < kRodadas; ++i) {
    const auto t0 = Relogio::now();
    ImagemDaCaptura img = VexoCaptura::capturarLimite(limite);
    capturar.somar(msDesde(t0));
    if (img) {
      w = cairo_image_surface_get_width(img.get());
      h = cairo_image_surface_get_height(img.get());
    }
  }
  lacunaCaptura = capturar.pior();
  gtk_widget_destroy(janela);
  fs::remove_all(pasta);
  g_free(pasta);

  const double razaoFoto = preparar.mediana() / compactar.mediana();
  const double razaoCobrir = cobrir.mediana() / codificar.mediana();
  std::printf("photo %.1f MiB: prepared %.0f ms, compactor alone %.0f ms (%.2fx, goal <= 3x); longest main-loop gap %.1f ms (goal <= 16)\n",
              foto.size() / 1048576.0, preparar.mediana(), compactar.mediana(), razaoFoto, lacunaFoto);
  std::printf("screenshot 3840x2160: covered PNG %.0f ms (%zu bytes), plain cairo PNG %.0f ms (%zu bytes) (%.2fx, goal <= 3x); longest main-loop gap %.1f ms (goal <= 16)\n",
              cobrir.mediana(), bytesCoberta, codificar.mediana(), bytesSimples, razaoCobrir, lacunaCobrir);
  std::printf("window 3840x2160 captured as %dx%d in %.1f ms on the loop (worst %.1f ms)\n", w, h, capturar.mediana(),
              lacunaCaptura);
  const bool ok = razaoFoto <= 3 && razaoCobrir <= 3 && lacunaFoto <= 16 && lacunaCobrir <= 16;
  std::printf("%s\n", ok ? "goals met" : "goals missed");
  return ok ? 0 : 1;
}
