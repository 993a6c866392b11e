// The project panel over big projects: the time from creating the panel to
// the first frame that shows the explorer's listed rows, with the rows the
// tree lists, those whose texts it made (alive) and those it draws, for 20,000 files in ten
// folders and for 20,000 files in the root; and the time from opening a
// 5 MB source file to the first frame of the editor showing it, with the
// RSS it added. Medians of three runs.
//
// Run under an X server: xvfb-run -a build/bench/bancada/bancada_bench
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/comum/ambiente.hpp"
#include "bench/comum/figura.hpp"
#include "bench/comum/widgets.hpp"
#include "core/projetos/projetos.hpp"
#include "ui/projeto_painel/modelo_do_explorador.hpp"
#include "ui/projeto_painel/projeto_painel.hpp"

using Relogio = std::chrono::steady_clock;

namespace {

using bancada::achar;
using bancada::msDesde;

long rssKb() {
  std::ifstream in("/proc/self/status");
  std::string linha;
  while (std::getline(in, linha))
    if (linha.rfind("VmRSS:", 0) == 0) return std::stol(linha.substr(6));
  return 0;
}

template <typename F>
bool esperar(F pronto) {
  const auto fim = Relogio::now() + std::chrono::seconds(60);
  while (!pronto()) {
    if (Relogio::now() > fim) return false;
    g_main_context_iteration(nullptr, TRUE);
  }
  return true;
}

int linhasNoModelo(GtkWidget* arvore) {
  GtkTreeModel* m = gtk_tree_view_get_model(GTK_TREE_VIEW(arvore));
  return m ? gtk_tree_model_iter_n_children(m, nullptr) : 0;
}

int linhasNaTela(GtkWidget* arvore) {
  GtkTreePath *i = nullptr, *f = nullptr;
  if (!gtk_tree_view_get_visible_range(GTK_TREE_VIEW(arvore), &i, &f)) return 0;
  const int n = gtk_tree_path_get_indices(f)[0] - gtk_tree_path_get_indices(i)[0] + 1;
  gtk_tree_path_free(i);
  gtk_tree_path_free(f);
  return n;
}

struct Quadros {
  int n = 0;
  static gboolean contar(GtkWidget*, cairo_t*, gpointer d) {
    ++static_cast<Quadros*>(d)->n;
    return FALSE;
  }
};

zerezi::Projeto projetoEm(const std::string& pasta) {
  zerezi::Projeto p;
  p.nome = std::filesystem::path(pasta).filename().string();
  p.caminho = pasta;
  p.onde = zerezi::OndeMora::local;
  p.dono = zerezi::Projetos::esteAparelho();
  return p;
}

struct Explorador {
  double ms = 0;
  int noModelo = 0, naTela = 0;
  std::size_t vivas = 0; // rows whose texts were made
};

Explorador abrirExplorador(zerezi::AppState& estado, const std::string& pasta, int esperadas) {
  GtkWidget* janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(janela), 480, 900);
  GtkWidget* sobre = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(janela), sobre);
  gtk_widget_show_all(janela);
  esperar([&] { return gtk_widget_get_mapped(janela) && !g_main_context_pending(nullptr); });
  const auto t0 = Relogio::now();
  GtkWidget* painel = zerezi::ProjetoPainel(estado, {.projeto = projetoEm(pasta)});
  GtkWidget* arvore = achar(painel, "arvore-do-projeto");
  Quadros q;
  g_signal_connect(arvore, "draw", G_CALLBACK(Quadros::contar), &q);
  gtk_container_add(GTK_CONTAINER(sobre), painel);
  gtk_widget_show_all(painel);
  Explorador r;
  int antes = 0;
  esperar([&] {
    if (linhasNoModelo(arvore) < esperadas) {
      antes = q.n;
      return false;
    }
    return q.n > antes;
  });
  r.ms = msDesde(t0);
  r.noModelo = linhasNoModelo(arvore);
  r.naTela = linhasNaTela(arvore);
  r.vivas = zerezi::linhasLidasDoExplorador(gtk_tree_view_get_model(GTK_TREE_VIEW(arvore)));
  gtk_widget_destroy(janela);
  while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
  return r;
}

struct Editor {
  double ms = 0;
  long rssKb = 0;
};

Editor abrirEditor(zerezi::AppState& estado, const std::string& pasta) {
  GtkWidget* janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(janela), 1000, 900);
  GtkWidget* sobre = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(janela), sobre);
  GtkWidget* painel = zerezi::ProjetoPainel(estado, {.projeto = projetoEm(pasta)});
  gtk_container_add(GTK_CONTAINER(sobre), painel);
  gtk_widget_show_all(janela);
  GtkWidget* arvore = achar(painel, "arvore-do-projeto");
  esperar([&] { return linhasNoModelo(arvore) == 1 && !g_main_context_pending(nullptr); });
  const long rss0 = rssKb();
  const auto t0 = Relogio::now();
  GtkTreePath* c = gtk_tree_path_new_from_indices(0, -1);
  gtk_tree_view_row_activated(GTK_TREE_VIEW(arvore), c, gtk_tree_view_get_column(GTK_TREE_VIEW(arvore), 0));
  gtk_tree_path_free(c);
  GtkWidget* codigo = nullptr;
  Quadros q;
  esperar([&] {
    if (!codigo && (codigo = achar(painel, "editor-codigo")))
      g_signal_connect(codigo, "draw", G_CALLBACK(Quadros::contar), &q);
    return codigo && q.n > 0;
  });
  Editor r{.ms = msDesde(t0), .rssKb = 0};
  // What the open file holds once the loop is idle again.
  esperar([] { return !g_main_context_pending(nullptr); });
  r.rssKb = rssKb() - rss0;
  gtk_widget_destroy(janela);
  while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
  return r;
}

} // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  bancada::Ambiente env("bancada-bench");
  auto& ps = zerezi::Projetos::instance();
  ps.usar(*env.store);
  ps.portao.ajuste = [] { return zerezi::PortaoDeArquivos::Ajuste::permitir; };
  ps.portao.dentroDaCerca = [](const std::string&) { return true; };
  ps.portao.naCercaDaDazudir = [] { return false; };

  const std::string emPastas = env.raiz + "/em-pastas";
  const std::string naRaiz = env.raiz + "/na-raiz";
  for (int d = 0; d < 10; ++d) {
    const std::string p = emPastas + "/modulo-" + std::to_string(d);
    std::filesystem::create_directories(p);
    for (int f = 0; f < 2000; ++f) std::ofstream(p + "/arquivo-" + std::to_string(f) + ".cpp");
  }
  std::filesystem::create_directories(naRaiz);
  for (int f = 0; f < 20000; ++f) std::ofstream(naRaiz + "/arquivo-" + std::to_string(f) + ".cpp");
  const std::string grande = env.raiz + "/grande";
  std::filesystem::create_directories(grande);
  {
    std::ofstream o(grande + "/gerado.cpp");
    std::size_t n = 0;
    for (int i = 0; n < 5u * 1024 * 1024; ++i) {
      const std::string linha = "int funcao_" + std::to_string(i) + "(int x) { return x * " + std::to_string(i) + " + 1; }\n";
      o << linha;
      n += linha.size();
    }
  }

  bancada::Figura listarMs, ordenarMs;
  for (int i = 0; i < 3; ++i) {
    const auto t0 = Relogio::now();
    auto itens = base::rodar(ps.listar(naRaiz, projetoEm(naRaiz)));
    listarMs.somar(msDesde(t0));
    if (itens.size() != 20000) std::printf("listed %zu\n", itens.size());
    // The listing's own sort, on the thread that draws, over a reversed order.
    std::reverse(itens.begin(), itens.end());
    const auto t1 = Relogio::now();
    zerezi::Projetos::_ordenar(itens);
    ordenarMs.somar(msDesde(t1));
  }
  bancada::Figura pastasMs, raizMs, editorMs, editorRss;
  Explorador ultimoPastas, ultimoRaiz;
  for (int i = 0; i < 3; ++i) {
    ultimoPastas = abrirExplorador(*env.estado, emPastas, 10);
    pastasMs.somar(ultimoPastas.ms);
    ultimoRaiz = abrirExplorador(*env.estado, naRaiz, 20000);
    raizMs.somar(ultimoRaiz.ms);
    const Editor e = abrirEditor(*env.estado, grande);
    editorMs.somar(e.ms);
    editorRss.somar(static_cast<double>(e.rssKb));
  }
  std::printf("explorer, 20,000 files in 10 folders: first frame %.1f ms (median of 3), rows listed %d, rows alive %zu, "
              "rows in view %d\n",
              pastasMs.mediana(), ultimoPastas.noModelo, ultimoPastas.vivas, ultimoPastas.naTela);
  std::printf("explorer, 20,000 files in the root:   first frame %.1f ms (median of 3), rows listed %d, rows alive %zu, "
              "rows in view %d\n",
              raizMs.mediana(), ultimoRaiz.noModelo, ultimoRaiz.vivas, ultimoRaiz.naTela);
  std::printf("listing 20,000 files of the root alone: %.1f ms (median of 3), of which sorting them %.1f ms\n",
              listarMs.mediana(), ordenarMs.mediana());
  std::printf("editor, 5 MB file: first frame %.1f ms (median of 3), RSS added %.0f KB\n", editorMs.mediana(),
              editorRss.mediana());
  return 0;
}
