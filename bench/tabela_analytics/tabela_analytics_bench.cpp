// The analytics sortable table of 5,000 rows: built to its first frame, and a
// header click to the re-sorted frame; a column chart of 365 days to its
// first frame. The reference is the bare sort of the same rows by the same
// key; the longest main-loop gap covers all of it.
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/comum/vigia_do_laco.hpp"
#include "bench/comum/widgets.hpp"
#include "textos/idioma.hpp"
#include "ui/analytics/formatos/analytics_formatos.hpp"
#include "ui/analytics/graficos/graficos.hpp"

namespace {

constexpr int kLinhas = 5000;
namespace f = zerezi::analytics_formatos;
using nlohmann::json;

GtkWidget* texto(const std::string& s) { return gtk_label_new(s.c_str()); }

std::vector<zerezi::ColunaTabela> colunas() {
  return {
      {"Conta", [](const json& l) { return zerezi::ChaveDeOrdem(l.value("nome", "")); },
       [](const json& l) { return texto(l.value("nome", "")); }, false},
      {"Tokens", [](const json& l) { return zerezi::ChaveDeOrdem(f::numero(l["tokens"])); },
       [](const json& l) { return texto(f::compacto(l["tokens"])); }, true},
      {"Custo", [](const json& l) { return zerezi::ChaveDeOrdem(f::numero(l["custo"])); },
       [](const json& l) { return texto(f::dolares(l["custo"])); }, true},
      {"Chamadas", [](const json& l) { return zerezi::ChaveDeOrdem(f::numero(l["chamadas"])); },
       [](const json& l) { return texto(f::inteiro(l["chamadas"])); }, true},
  };
}

GtkWidget* lista(GtkWidget* tabela) { return bancada::achar(tabela, "tabela-ordenavel-lista"); }

} // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  zerezi::Idioma::aplicar("pt");
  std::vector<json> linhas;
  for (int i = 0; i < kLinhas; ++i)
    linhas.push_back({{"nome", "conta" + std::to_string((i * 7919) % kLinhas)},
                      {"tokens", (i * 104729) % 9000000},
                      {"custo", ((i * 31) % 5000) / 7.0},
                      {"chamadas", (i * 13) % 800}});

  // The reference: the same rows sorted by the same key, nothing drawn.
  double ordenar = 0;
  {
    const auto cols = colunas();
    zerezi::EstadoDaTabela e{1, true};
    const auto t0 = std::chrono::steady_clock::now();
    const auto ordem = zerezi::graficos::ordemDasLinhas(cols, linhas, e);
    ordenar = bancada::msDesde(t0);
    if (ordem.size() != linhas.size()) return 1;
  }

  GtkWidget* janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(janela), 1200, 900);
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_add(GTK_CONTAINER(rolagem), caixa);
  gtk_container_add(GTK_CONTAINER(janela), rolagem);
  gtk_widget_show_all(janela);
  bancada::girar(std::chrono::milliseconds(200));

  double primeiro = -1, clique = -1, grafico = -1, lacuna = 0, lacunaDoClique = 0, lacunaDoGrafico = 0;
  {
    bancada::VigiaDoLaco vigia;
    bancada::girar(std::chrono::milliseconds(20));
    const auto t0 = std::chrono::steady_clock::now();
    GtkWidget* tabela = zerezi::TabelaOrdenavel(colunas(), linhas, "tabela-top", "Nada");
    gtk_box_pack_start(GTK_BOX(caixa), tabela, FALSE, FALSE, 0);
    if (auto ms = bancada::esperarDesenho([&] { return lista(tabela); }, t0))
      primeiro = *ms;
    bancada::girar(std::chrono::milliseconds(300));

    {
      bancada::VigiaDoLaco doClique;
      bancada::girar(std::chrono::milliseconds(20));
      GtkTreeViewColumn* coluna = gtk_tree_view_get_column(GTK_TREE_VIEW(lista(tabela)), 1);
      const auto t1 = std::chrono::steady_clock::now();
      gtk_tree_view_column_clicked(coluna);
      if (auto ms = bancada::esperarDesenho([&] { return lista(tabela); }, t1))
        clique = *ms;
      bancada::girar(std::chrono::milliseconds(300));
      lacunaDoClique = doClique.maiorMs();
    }
    gtk_widget_destroy(tabela);

    std::vector<zerezi::Coluna> dias;
    for (int d = 0; d < 365; ++d)
      dias.push_back(zerezi::Coluna{std::to_string(d + 1), {double((d * 37) % 200), double((d * 11) % 90)}, ""});
    {
      bancada::VigiaDoLaco doGrafico;
      bancada::girar(std::chrono::milliseconds(20));
      const auto t2 = std::chrono::steady_clock::now();
      GtkWidget* g = zerezi::GraficoColunas(dias, {"IA", "Equipe"}, 150, [](double v) { return f::compacto(v); });
      gtk_box_pack_start(GTK_BOX(caixa), g, FALSE, FALSE, 0);
      if (auto ms = bancada::esperarDesenho([&] { return bancada::achar(g, "grafico-colunas-desenho"); }, t2))
        grafico = *ms;
      bancada::girar(std::chrono::milliseconds(300));
      lacunaDoGrafico = doGrafico.maiorMs();
    }
    lacuna = vigia.maiorMs();
  }
  gtk_widget_destroy(janela);

  std::printf("analytics table: %d rows x 4 columns\n", kLinhas);
  std::printf("  bare sort of the rows:       %.1f ms\n", ordenar);
  std::printf("  table to its first frame:    %.1f ms\n", primeiro);
  std::printf("  header click to re-sorted frame: %.1f ms (%.1fx the bare sort), loop gap %.1f ms\n", clique,
              ordenar > 0 ? clique / ordenar : 0.0, lacunaDoClique);
  std::printf("  365-day column chart to its first frame: %.1f ms, loop gap %.1f ms\n", grafico, lacunaDoGrafico);
  std::printf("  longest loop gap overall:    %.1f ms (goal <= 16 ms)\n", lacuna);
  return primeiro < 0 || clique < 0 || grafico < 0 ? 1 : 0;
}
