// The PDF reader against pdftotext on one LibreOffice-made PDF of about
// 20 MB (some 2,000 pages of text and twelve photographs), in the same run:
// the median wall time of each over several runs, and the peak memory of one
// run of each in a child process. Goal: the reader within 2x pdftotext.
//
// Run: build/bench/pdf_texto/pdf_texto_bench [runs, default 5] [folder for
// the PDF, default /tmp/zerezi-bench-pdf-texto; made once, kept]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gio/gio.h>
#include <glib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "bench/comum/figura.hpp"
#include "core/documentos/pdf_texto.hpp"

namespace {

namespace fs = std::filesystem;
using Relogio = std::chrono::steady_clock;

std::string ler(const std::string& caminho) {
  std::ifstream in(caminho, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void gravar(const std::string& caminho, const std::string& bytes) {
  std::ofstream(caminho, std::ios::binary) << bytes;
}

std::string zlib(const std::string& dados) {
  GZlibCompressor* z = g_zlib_compressor_new(G_ZLIB_COMPRESSOR_FORMAT_ZLIB, 6);
  GOutputStream* m = g_memory_output_stream_new_resizable();
  GOutputStream* c = g_converter_output_stream_new(m, G_CONVERTER(z));
  g_output_stream_write_all(c, dados.data(), dados.size(), nullptr, nullptr, nullptr);
  g_output_stream_close(c, nullptr, nullptr);
  std::string r(static_cast<const char*>(g_memory_output_stream_get_data(G_MEMORY_OUTPUT_STREAM(m))),
                g_memory_output_stream_get_data_size(G_MEMORY_OUTPUT_STREAM(m)));
  g_object_unref(c);
  g_object_unref(m);
  g_object_unref(z);
  return r;
}

std::string be(guint32 v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

// A photograph's worth of noise: it does not compress.
std::string png(int w, int h, guint32 semente) {
  std::string cru;
  cru.reserve(static_cast<std::size_t>(h) * (w * 3 + 1));
  for (int y = 0; y < h; ++y) {
    cru += '\0';
    for (int x = 0; x < w * 3; ++x) cru += static_cast<char>((semente = semente * 1103515245 + 12345) >> 24);
  }
  auto bloco = [](const std::string& tipo, const std::string& dados) {
    const std::string corpo = tipo + dados;
    const guint32 crc = static_cast<guint32>(
        ~[&] {
          guint32 c = 0xFFFFFFFF;
          for (unsigned char b : corpo) {
            c ^= b;
            for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320 & (0 - (c & 1)));
          }
          return c;
        }());
    return be(static_cast<guint32>(dados.size())) + corpo + be(crc);
  };
  std::string ihdr = be(static_cast<guint32>(w)) + be(static_cast<guint32>(h)) + std::string("\x08\x02\x00\x00\x00", 5);
  return std::string("\x89PNG\r\n\x1a\n", 8) + bloco("IHDR", ihdr) + bloco("IDAT", zlib(cru)) + bloco("IEND", "");
}

std::string fazerPdf(const std::string& pasta) {
  const std::string pdf = pasta + "/relatorio.pdf";
  if (fs::exists(pdf)) return pdf;
  fs::create_directories(pasta);
  const char* termos[] = {"alfa",  "beta",     "ação",     "coração", "número",  "informação", "relatório",
                          "tabela", "análise", "contrato", "página",  "resultado", "Zürich",   "naïve"};
  std::string html = "<html><body><h1>Relatório</h1>";
  guint32 s = 1;
  for (int i = 0; i < 60000; ++i) {
    if (i % 40 == 0) html += "<h2>Seção " + std::to_string(i) + "</h2>";
    if (i % 5000 == 0) {
      const std::string nome = "foto" + std::to_string(i) + ".png";
      gravar(pasta + "/" + nome, png(1200, 900, static_cast<guint32>(i + 3)));
      html += "<p><img src=\"" + nome + "\" width=\"600\"></p>";
    }
    html += "<p>";
    const int n = 8 + static_cast<int>((s = s * 1103515245 + 12345) >> 27);
    for (int k = 0; k < n; ++k) html += std::string(termos[((s = s * 1103515245 + 12345) >> 16) % 14]) + " ";
    html += "<b>negrito " + std::to_string(i) + "</b> “aspas” — fim…</p>\n";
  }
  html += "</body></html>";
  gravar(pasta + "/relatorio.html", html);
  const std::string perfil = "-env:UserInstallation=file://" + pasta + "/perfil";
  const std::string comando = "soffice " + perfil + " --headless --convert-to pdf --outdir '" + pasta + "' '" +
                              pasta + "/relatorio.html' > /dev/null 2>&1";
  std::fprintf(stderr, "making the PDF with LibreOffice (a few minutes, once)...\n");
  if (std::system(comando.c_str()) != 0 || !fs::exists(pdf)) {
    std::fprintf(stderr, "soffice failed\n");
    std::exit(1);
  }
  return pdf;
}

double ms(Relogio::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Wall time and peak resident memory (MB) of `corpo` run in a child.
std::pair<double, double> noFilho(const std::function<void()>& corpo) {
  const auto t0 = Relogio::now();
  const pid_t pid = fork();
  if (pid == 0) {
    corpo();
    _exit(0);
  }
  int status = 0;
  rusage u{};
  wait4(pid, &status, 0, &u);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "child failed\n");
    std::exit(1);
  }
  return {ms(Relogio::now() - t0), static_cast<double>(u.ru_maxrss) / 1024.0};
}

} // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const std::string pasta = argc > 2 ? argv[2] : "/tmp/zerezi-bench-pdf-texto";
  const std::string pdf = fazerPdf(pasta);
  const std::string bytes = ler(pdf);

  bancada::Figura nosso, poppler;
  double picoNosso = 0, picoPoppler = 0;
  std::size_t palavras = 0;
  for (int i = 0; i < rodadas; ++i) {
    const auto t0 = Relogio::now();
    const auto r = zerezi::PdfTexto::extrair(bytes);
    nosso.somar(ms(Relogio::now() - t0));
    if (!r.ok()) {
      std::fprintf(stderr, "no text: %s\n", r.erro.value_or("").c_str());
      return 1;
    }
    palavras = 0;
    std::istringstream in(r.texto);
    for (std::string p; in >> p;) ++palavras;

    const auto [tempo, pico] = noFilho([&] {
      execlp("pdftotext", "pdftotext", "-q", pdf.c_str(), "/dev/null", static_cast<char*>(nullptr));
      _exit(127);
    });
    poppler.somar(tempo);
    picoPoppler = pico;
  }
  // One more read of ours alone in a child, for its peak memory.
  picoNosso = noFilho([&] { (void)zerezi::PdfTexto::extrair(bytes); }).second;

  // The same words as poppler reads, counted alike.
  const std::string referencia = pasta + "/pdftotext.txt";
  const std::string comando = "pdftotext -q -enc UTF-8 '" + pdf + "' '" + referencia + "'";
  std::size_t palavrasPoppler = 0;
  if (std::system(comando.c_str()) == 0) {
    std::ifstream in(referencia);
    for (std::string p; in >> p;) ++palavrasPoppler;
  }

  const double m = nosso.mediana(), p = poppler.mediana();
  std::printf("pdf: %s, %.1f MB, %zu words (pdftotext: %zu)\n", pdf.c_str(),
              static_cast<double>(bytes.size()) / 1048576.0, palavras, palavrasPoppler);
  std::printf("PdfTexto:  median %.0f ms (worst %.0f), peak %.0f MB (with the file in memory)\n", m, nosso.pior(),
              picoNosso);
  std::printf("pdftotext: median %.0f ms (worst %.0f), peak %.0f MB\n", p, poppler.pior(), picoPoppler);
  std::printf("ratio: %.2fx (goal <= 2x) %s\n", m / p, m <= 2 * p ? "ok" : "OVER");
  return 0;
}
