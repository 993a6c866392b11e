// The skills hub with a 400-entry catalogue (as rows on the framed page and
// as cards in the grid of the one-tab form): a search typed one letter at a
// time, each letter redrawn before the next. Reports the main loop's
// longest gap (a 1 ms probe) over the typing, and the median and worst time
// per letter from the change of the text to the frame painted after it
// (a frame waits for the display's clock too), beside the
// reference: the same search rule over the same list without drawing.
// Goal: no gap over 16 ms.
//
// Run under an X server: xvfb-run -a build/bench/hub_busca/hub_busca_bench
// (BANCO_BUSCA=<text> types another search; BANCO_DETALHE=1 prints each letter's gap;
// BANCO_SO_GRADE=1 measures the cards alone; BANCO_LARGURA=<px> the window's width).
#include <gtk/gtk.h>

#include <chrono>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "bench/comum/ambiente.hpp"
#include "bench/comum/figura.hpp"
#include "bench/comum/sonda.hpp"
#include "bench/comum/widgets.hpp"
#include "ui/habilidades/aba_habilidades.hpp"
#include "ui/habilidades/habilidades_page.hpp"

using Relogio = std::chrono::steady_clock;

namespace {

constexpr int kEntradas = 400;
const char* const kBusca = "planilha 17";

nlohmann::json catalogo() {
  static const char* const kTipos[] = {"Planilha", "Documento", "Agenda", "Visão", "Memória"};
  nlohmann::json lista = nlohmann::json::array();
  for (int i = 0; i < kEntradas; ++i) {
    const std::string tipo = kTipos[i % 5];
    lista.push_back({{"id", "habilidade_" + std::to_string(i)},
                     {"nome", tipo + " " + std::to_string(i)},
                     {"descricao", "Faz o trabalho de " + tipo + " número " + std::to_string(i) + " sem sair daqui"},
                     {"disponivel", i % 3 != 0},
                     {"ligada", i % 4 == 0},
                     {"capacidades", nlohmann::json::array({"ver", "editar"})}});
  }
  return lista;
}

void girar(double ms) {
  const auto fim = Relogio::now() + std::chrono::microseconds(static_cast<long long>(ms * 1000));
  while (Relogio::now() < fim) g_main_context_iteration(nullptr, FALSE);
}

// Until the window has painted the frame after the change.
void atePintar(GtkWidget* janela) {
  bool pintou = false;
  GdkFrameClock* relogio = gtk_widget_get_frame_clock(janela);
  const gulong id = g_signal_connect_swapped(relogio, "after-paint", G_CALLBACK(+[](bool* p) { *p = true; }), &pintou);
  gtk_widget_queue_draw(janela);
  const auto fim = Relogio::now() + std::chrono::seconds(2);
  while (!pintou && Relogio::now() < fim) g_main_context_iteration(nullptr, FALSE);
  g_signal_handler_disconnect(relogio, id);
}

struct Medida {
  double lacuna = 0;
  bancada::Figura porLetra;
};

Medida digitar(GtkWidget* janela, GtkWidget* busca, bancada::MaiorLacuna& lacuna) {
  Medida m;
  gtk_entry_set_text(GTK_ENTRY(busca), "");
  girar(200);
  lacuna.ms = 0;
  lacuna.ultima = Relogio::now();
  std::string texto;
  const char* procura = std::getenv("BANCO_BUSCA") ? std::getenv("BANCO_BUSCA") : kBusca;
  for (const char* c = procura; *c; ++c) {
    texto += *c;
    const auto t0 = Relogio::now();
    gtk_entry_set_text(GTK_ENTRY(busca), texto.c_str());
    const double antes = lacuna.ms;
    lacuna.ms = 0;
    atePintar(janela);
    m.porLetra.somar(bancada::msDesde(t0));
    girar(30);
    if (std::getenv("BANCO_DETALHE")) std::fprintf(stderr, "  \"%s\": gap %.1f ms\n", texto.c_str(), lacuna.ms);
    lacuna.ms = std::max(antes, lacuna.ms);
  }
  m.lacuna = lacuna.ms;
  return m;
}

double referencia(const nlohmann::json& lista, bancada::Figura& porLetra) {
  std::vector<zerezi::ValorJson> entradas;
  for (const auto& e : lista) entradas.emplace_back(nlohmann::ordered_json::parse(e.dump()));
  std::string texto;
  int visiveis = 0;
  for (const char* c = kBusca; *c; ++c) {
    texto += *c;
    const auto t0 = Relogio::now();
    const std::string q = zerezi::emMinusculas(texto);
    visiveis = 0;
    for (const auto& e : entradas) visiveis += zerezi::contemBusca(zerezi::textoDeBusca(e), q);
    porLetra.somar(bancada::msDesde(t0));
  }
  return visiveis;
}

} // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  bancada::Ambiente ambiente("hub-busca");
  const nlohmann::json lista = catalogo();
  bancada::MaiorLacuna lacuna;

  struct Forma {
    const char* nome;
    std::optional<std::string> fixa;
  } formas[] = {{"rows (framed page)", std::nullopt}, {"cards (one-tab grid)", "habilidade"}};
  std::printf("hub_busca: %d entries, \"%s\" typed letter by letter\n", kEntradas, kBusca);
  for (const Forma& f : formas) {
    if (std::getenv("BANCO_SO_GRADE") && !f.fixa) continue;
    GtkWidget* janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    const int largura = std::getenv("BANCO_LARGURA") ? std::atoi(std::getenv("BANCO_LARGURA")) : 1200;
    gtk_window_set_default_size(GTK_WINDOW(janela), largura, 900);
    zerezi::OpcoesHabilidadesPage o;
    o.categoriaFixa = f.fixa;
    o.carregarCatalogo = [lista]() -> base::Tarefa<nlohmann::json> { co_return nlohmann::json{{"data", lista}}; };
    GtkWidget* pagina = zerezi::HabilidadesPage(*ambiente.estado, std::move(o));
    gtk_container_add(GTK_CONTAINER(janela), pagina);
    gtk_widget_show_all(janela);
    girar(1500);
    GtkWidget* busca = bancada::achar(pagina, "habilidades-busca-habilidade");
    if (!busca) {
      std::fprintf(stderr, "no search box\n");
      return 1;
    }
    Medida m = digitar(janela, busca, lacuna);
    std::printf("  %-22s longest loop gap %6.1f ms; per letter %6.2f ms median, %6.2f ms worst (goal 16)\n", f.nome,
                m.lacuna, m.porLetra.mediana(), m.porLetra.pior());
    gtk_widget_destroy(janela);
    girar(100);
  }
  bancada::Figura ref;
  const double achadas = referencia(lista, ref);
  std::printf("  %-22s per letter %6.3f ms median, %6.3f ms worst (%.0f found)\n", "reference, no drawing",
              ref.mediana(), ref.pior(), achadas);
  return 0;
}
