// The local-AI page left open while a model downloads: the download record
// advances and its downloader notifies every 250 ms, as a real one does. For
// each tab, the main loop's longest gap (between two calls of a 1 ms probe)
// over a few seconds of that, beside the same loop with no page at all; the
// goal is a gap well under 16 ms, so every repaint fits in a frame.
//
// Run under an X server: xvfb-run -a build/bench/ia_local_pagina/ia_local_pagina_bench [seconds per tab, default 3]
#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/comum/ambiente.hpp"
#include "bench/comum/sonda.hpp"
#include "bench/comum/widgets.hpp"
#include "ia_local/baixador.hpp"
#include "ia_local/ia_local.hpp"
#include "ia_local/motor_local.hpp"
#include "ia_local/perfil_do_computador.hpp"
#include "ia_local/vitrine.hpp"
#include "ui/ia_local_page/ia_local_page.hpp"

using Relogio = std::chrono::steady_clock;

namespace {

constexpr int kModelosNoCatalogo = 50;
constexpr int kModelosNaPasta = 300;

// A GGUF file of `bytes`, sparse so a folder of big models costs no disk.
void gguf(const std::filesystem::path& arquivo, std::int64_t bytes) {
  {
    std::ofstream f(arquivo, std::ios::binary);
    f << "GGUF";
  }
  std::filesystem::resize_file(arquivo, static_cast<std::uintmax_t>(bytes));
}

void girar(double ms) {
  const auto fim = Relogio::now() + std::chrono::microseconds(static_cast<long long>(ms * 1000));
  while (Relogio::now() < fim) g_main_context_iteration(nullptr, FALSE);
}

zerezi::AnalisadorDoComputador computador() {
  return zerezi::AnalisadorDoComputador(
      [](std::string, std::vector<std::string>) -> base::Tarefa<std::optional<std::string>> { co_return std::nullopt; },
      [](const std::string& caminho) -> std::optional<std::string> {
        if (caminho == "/proc/meminfo") return "MemTotal:       16777216 kB\nMemAvailable:    8388608 kB\n";
        if (caminho == "/proc/cpuinfo") return "processor\t: 0\nmodel name\t: Processador da Bancada\n";
        return std::nullopt;
      });
}

// A download in progress, advanced by hand: no network.
struct DownloadFalso {
  zerezi::IaLocal& ia;
  std::shared_ptr<zerezi::Download> d;
  guint relogio = 0;
  int avisos = 0;

  explicit DownloadFalso(zerezi::IaLocal& i) : ia(i) {
    zerezi::ModeloParaBaixar m;
    m.id = "bancada-7b";
    m.nome = "Bancada 7B";
    m.repo = "bancada/bancada-7b-gguf";
    m.arquivos.push_back({"bancada-7b-Q4_K_M.gguf", 4LL << 30, ""});
    d = std::make_shared<zerezi::Download>();
    d->modelo = m;
    d->pasta = "/tmp";
    d->estado = zerezi::EstadoDoDownload::baixando;
    ia.baixador().downloads.push_back(d);
    ia.baixador().atual = d;
    relogio = g_timeout_add(250, +[](gpointer p) -> gboolean {
      auto* f = static_cast<DownloadFalso*>(p);
      f->d->baixados = (f->d->baixados + (12LL << 20)) % f->d->total();
      f->d->velocidade = 48.0 * (1 << 20);
      ++f->avisos;
      f->ia.baixador().notifyListeners();
      return G_SOURCE_CONTINUE;
    }, this);
  }
  ~DownloadFalso() {
    g_source_remove(relogio);
    ia.baixador().atual.reset();
    ia.baixador().downloads.clear();
  }
};

double medir(bancada::MaiorLacuna& lacuna, double ms) {
  girar(100);
  lacuna.ms = 0;
  lacuna.ultima = Relogio::now();
  girar(ms);
  return lacuna.ms;
}

} // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  const double porAba = (argc > 1 ? std::atof(argv[1]) : 3.0) * 1000;
  bancada::Ambiente ambiente("ia-local-pagina");
  zerezi::IaLocal ia;
  ia.fabricaDoAnalisador = &computador;
  const std::string raiz = ambiente.raiz;
  ia.fabricaDoMotor = [raiz] {
    zerezi::MotorLocal::Opcoes o;
    o.executavelForcado = raiz + "/sem-motor";
    return std::make_unique<zerezi::MotorLocal>(o);
  };
  ia.pastasConhecidas = zerezi::PastasConhecidas{raiz + "/casa", {}};
  base::rodar(ia.iniciar(raiz + "/suporte"));
  std::filesystem::create_directories(raiz + "/modelos");
  ia.config().pastaDeModelos = raiz + "/modelos";
  for (int i = 0; i < kModelosNaPasta; ++i) {
    char nome[64];
    std::snprintf(nome, sizeof nome, "modelo-%03d-7B-Q4_K_M.gguf", i);
    gguf(raiz + "/modelos/" + nome, (std::int64_t{4} << 30) + i);
  }
  base::rodar(ia.atualizarModelosNoPc());
  base::rodar(ia.analisar());
  for (int i = 0; i < kModelosNoCatalogo; ++i) {
    zerezi::ModeloParaBaixar m;
    m.id = "modelo-" + std::to_string(i);
    m.nome = "Modelo " + std::to_string(i);
    m.repo = "bancada/modelo-" + std::to_string(i);
    m.arquivos.push_back({"modelo-" + std::to_string(i) + "-Q4_K_M.gguf", (1LL + i % 8) << 30, ""});
    ia.catalogo.push_back(m);
  }

  bancada::MaiorLacuna lacuna;
  GtkWidget* janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(janela), 1280, 900);
  gtk_widget_show_all(janela);
  auto download = std::make_unique<DownloadFalso>(ia);
  const double semPagina = medir(lacuna, porAba);

  GtkWidget* pagina = zerezi::IaLocalPage(*ambiente.estado, false, &ia, zerezi::AbaDaIaLocal::visao, false);
  gtk_container_add(GTK_CONTAINER(janela), pagina);
  gtk_widget_show_all(janela);
  girar(300);

  std::printf("ia_local_pagina: a download notifying every 250 ms, %zu models on disk, %d catalogue models, %.0f s per tab\n",
              ia.modelosNoPc().size(), kModelosNoCatalogo, porAba / 1000);
  std::printf("  longest loop gap   %8.1f ms with no page\n", semPagina);
  for (const auto aba : zerezi::kAbasDaIaLocal) {
    GtkWidget* b = bancada::achar(pagina, (std::string("ia-local-aba-") + zerezi::nomeDe(aba)).c_str());
    if (!b) {
      std::fprintf(stderr, "no tab button for %s\n", zerezi::nomeDe(aba));
      return 1;
    }
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(b), TRUE);
    const int antes = download->avisos;
    const double gap = medir(lacuna, porAba);
    std::printf("  longest loop gap   %8.1f ms on the %-10s tab (%d notifications, goal 16)\n", gap, zerezi::nomeDe(aba),
                download->avisos - antes);
  }
  download.reset();
  gtk_widget_destroy(janela);
  return 0;
}
