// The project explorer on a large real tree: rows only for what is open,
// only the rows in view drawn, the filter through listed folders, and the
// file operations through the project registry.
#include "bench/comum/sonda.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/comum/repositorio_grande.hpp"
#include "tests/ui/bancada/comum_da_bancada.hpp"
#include "ui/projeto_painel/modelo_do_explorador.hpp"
#include "ui/projeto_painel/projeto_painel.hpp"

namespace {

using namespace std::chrono_literals;
using teste::achar;
using teste::esperarAte;

class ExploradorGrande : public teste::BancadaTeste {
protected:
  void SetUp() override {
    BancadaTeste::SetUp();
    // 20,000 files in ten folders, plus a build folder that stays hidden.
    for (int d = 0; d < 10; ++d) {
      const std::string pasta = pastaDoProjeto + "/modulo-" + std::to_string(d);
      std::filesystem::create_directories(pasta);
      for (int f = 0; f < 2000; ++f) std::ofstream(pasta + "/arquivo-" + std::to_string(f) + ".txt");
    }
    std::filesystem::create_directories(pastaDoProjeto + "/build");
    std::ofstream(pastaDoProjeto + "/LEIAME.md") << "# app\n";
    abrirConversa("A");
  }

  // The rows the tree lays out and draws: those in its visible range.
  int linhasNaTela(GtkWidget* painel) {
    GtkWidget* arvore = achar(painel, "arvore-do-projeto");
    GtkTreePath *i = nullptr, *f = nullptr;
    if (!gtk_tree_view_get_visible_range(GTK_TREE_VIEW(arvore), &i, &f)) return 0;
    const int n = gtk_tree_path_get_indices(f)[0] - gtk_tree_path_get_indices(i)[0] + 1;
    gtk_tree_path_free(i);
    gtk_tree_path_free(f);
    return n;
  }
};

TEST_F(ExploradorGrande, OnlyOpenFoldersHaveRowsAndOnlyTheRowsInViewAreDrawn) {
  GtkWidget* p = mostrar(zerezi::ProjetoPainel(*estado, {.conversaId = zerezi::nucleo(*estado).current->id()}), 500, 800);
  ASSERT_TRUE(esperarAte([&] { return linhas(p).size() == 11; }));
  EXPECT_EQ(linhas(p).front(), "modulo-0");
  EXPECT_EQ(linhas(p).back(), "LEIAME.md") << "folders first; the build folder is hidden";

  ASSERT_TRUE(ativar(p, "modulo-3"));
  // Counted without reading the rows: a row's texts are made only when it shows.
  auto modelo = [&] { return gtk_tree_view_get_model(GTK_TREE_VIEW(achar(p, "arvore-do-projeto"))); };
  ASSERT_TRUE(esperarAte([&] { return gtk_tree_model_iter_n_children(modelo(), nullptr) == 2011; }));
  ASSERT_TRUE(esperarAte([&] { return linhasNaTela(p) > 0 && zerezi::linhasLidasDoExplorador(modelo()) > 0; }));
  EXPECT_LT(linhasNaTela(p), 300);
  EXPECT_LT(zerezi::linhasLidasDoExplorador(modelo()), 300u) << "only the rows around the view are alive";
  EXPECT_EQ(linhas(p).size(), 2011u);
  ASSERT_TRUE(ativar(p, "modulo-3"));
  EXPECT_EQ(linhas(p).size(), 11u) << "collapsing keeps the listing but drops its rows";

  // The filter searches the folders listed so far, open or not.
  gtk_entry_set_text(GTK_ENTRY(achar(p, "filtro-arquivos-projeto")), "ARQUIVO-1999");
  EXPECT_EQ(linhas(p), (std::vector<std::string>{"modulo-3", "arquivo-1999.txt"}));
  gtk_entry_set_text(GTK_ENTRY(achar(p, "filtro-arquivos-projeto")), "nada-assim");
  EXPECT_TRUE(linhas(p).empty());
  EXPECT_EQ(teste::textoDe(achar(p, "explorador-vazio")), "Nenhum arquivo corresponde ao filtro.");
}

TEST_F(ExploradorGrande, ReloadSeesChangesMadeOnDiskAndAFailedRootShowsItsError) {
  GtkWidget* p = mostrar(zerezi::ProjetoPainel(*estado, {.conversaId = zerezi::nucleo(*estado).current->id()}), 500, 800);
  ASSERT_TRUE(esperarAte([&] { return linhas(p).size() == 11; }));
  std::ofstream(pastaDoProjeto + "/novo.txt");
  gtk_button_clicked(GTK_BUTTON(achar(p, "projeto-recarregar")));
  ASSERT_TRUE(esperarAte([&] { return linhas(p).size() == 12; }));

  std::filesystem::rename(pastaDoProjeto, pastaDoProjeto + "-longe");
  gtk_button_clicked(GTK_BUTTON(achar(p, "projeto-recarregar")));
  GtkWidget* erro = achar(p, "explorador-erro");
  GtkWidget* pilha = gtk_widget_get_parent(erro);
  ASSERT_TRUE(esperarAte([&] { return gtk_stack_get_visible_child(GTK_STACK(pilha)) == erro; }));
  EXPECT_EQ(teste::textoDe(achar(p, "explorador-erro-titulo")), "Não deu para abrir a pasta");
  std::filesystem::rename(pastaDoProjeto + "-longe", pastaDoProjeto);
  gtk_button_clicked(GTK_BUTTON(achar(p, "explorador-tentar-de-novo")));
  ASSERT_TRUE(esperarAte([&] { return linhas(p).size() == 12; }));
}

// The shared repository of 30,000 files opened in the explorer: its first
// level shows while the main loop keeps turning, and a folder of it opens.
class ExploradorDoRepositorioGrande : public teste::BancadaTeste {};

TEST_F(ExploradorDoRepositorioGrande, TheFirstLevelShowsWithoutHoldingTheMainLoop) {
  const auto& grande = teste::repositorioGrande();
  zerezi::Projeto p{.nome = "grande", .caminho = grande.pasta, .onde = zerezi::OndeMora::local};
  p.dono = zerezi::Projetos::esteAparelho();
  base::rodar(zerezi::Projetos::instance().registrarSemAbrir(p));
  abrirConversa("G", "grande");

  using Relogio = std::chrono::steady_clock;
  auto ultima = Relogio::now();
  Relogio::duration maiorParada{};
  ::bancada::Sonda sonda([&] {
    const auto agora = Relogio::now();
    maiorParada = std::max(maiorParada, agora - ultima);
    ultima = agora;
    return true;
  });
  const auto inicio = Relogio::now();
  GtkWidget* painel =
      mostrar(zerezi::ProjetoPainel(*estado, {.conversaId = zerezi::nucleo(*estado).current->id()}), 500, 800);
  ASSERT_TRUE(esperarAte([&] { return !linhas(painel).empty(); }));
  const auto primeiroNivel = Relogio::now() - inicio;
  EXPECT_EQ(linhas(painel), (std::vector<std::string>{"pacotes", "pasta com espaço", "LEIA-ME.md",
                                                       "ligacao-para-leia-me"}));
  ASSERT_TRUE(ativar(painel, "pacotes"));
  ASSERT_TRUE(esperarAte([&] { return linhas(painel).size() == 4 + 120; }));
  const auto ms = [](Relogio::duration d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); };
  RecordProperty("primeiro_nivel_ms", static_cast<int>(ms(primeiroNivel)));
  RecordProperty("maior_parada_ms", static_cast<int>(ms(maiorParada)));
  // Generous for a loaded machine: the listing of one level is on a worker,
  // so no stall grows with the project.
  EXPECT_LT(ms(maiorParada), 2000) << "the longest main-loop stall";
  EXPECT_EQ(teste::saidaDoGit(grande.pasta, "status --porcelain"), "") << "the explorer only reads";
}

} // namespace
