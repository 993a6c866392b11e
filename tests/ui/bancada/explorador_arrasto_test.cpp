// Moving rows by dragging them onto a folder or the tree's free area, and
// files dropped from the desktop copied into the project's root without
// ever replacing one.
#include "tests/ui/bancada/comum_da_bancada.hpp"
#include "ui/entrada_desktop/soltar_arquivos_desktop.hpp"
#include "ui/projeto_painel/projeto_painel.hpp"

namespace {

using namespace std::chrono_literals;
using teste::achar;
using teste::esperarAte;
namespace fs = std::filesystem;

class ExploradorArrasto : public teste::BancadaTeste {
protected:
  GtkWidget* abrirPainel() {
    abrirConversa("A");
    GtkWidget* p = mostrar(zerezi::ProjetoPainel(*estado, {.conversaId = zerezi::nucleo(*estado).current->id()}), 500, 700);
    EXPECT_TRUE(esperarAte([&] { return !linhas(p).empty(); }));
    return p;
  }

  // Hands `caminhos` to the explorer's drop zone as the desktop would, as a
  // uri-list selection of the test's own (a real drag needs a pointer).
  void soltarDoDesktop(GtkWidget* painel, const std::vector<std::string>& caminhos) {
    static const GtkTargetEntry alvo{const_cast<gchar*>("text/uri-list"), 0, 0};
    GtkClipboard* selecao = gtk_clipboard_get(gdk_atom_intern_static_string("ZEREZI_TESTE_SOLTAR_NO_PROJETO"));
    auto* uris = new std::vector<std::string>;
    for (const auto& c : caminhos) {
      gchar* u = g_filename_to_uri(c.c_str(), nullptr, nullptr);
      uris->push_back(u);
      g_free(u);
    }
    ASSERT_TRUE(gtk_clipboard_set_with_data(
        selecao, &alvo, 1,
        +[](GtkClipboard*, GtkSelectionData* dados, guint, gpointer d) {
          auto* lista = static_cast<std::vector<std::string>*>(d);
          std::vector<gchar*> v;
          for (auto& u : *lista) v.push_back(u.data());
          v.push_back(nullptr);
          gtk_selection_data_set_uris(dados, v.data());
        },
        +[](GtkClipboard*, gpointer d) { delete static_cast<std::vector<std::string>*>(d); }, uris));
    GtkSelectionData* dados = gtk_clipboard_wait_for_contents(selecao, gdk_atom_intern_static_string(alvo.target));
    gtk_clipboard_clear(selecao);
    ASSERT_TRUE(dados);
    GtkWidget* zona = achar(painel, "soltar-arquivos");
    ASSERT_NE(zona, nullptr);
    g_signal_emit_by_name(zona, "drag-data-received", nullptr, 0, 0, dados, 0u, guint(GDK_CURRENT_TIME));
    gtk_selection_data_free(dados);
  }

  std::string fora(const std::string& nome, const std::string& texto) {
    const auto c = fs::path(raiz_) / "desktop" / nome;
    fs::create_directories(c.parent_path());
    std::ofstream(c, std::ios::binary) << texto;
    return c.string();
  }
};

TEST_F(ExploradorArrasto, ARowMovesOntoAFolderOrTheFreeAreaAndRefusesWhereItAlreadyIs) {
  escrever("a.txt", "a\n");
  escrever("src/b.txt", "b\n");
  escrever("src/sub/c.txt", "c\n");
  escrever("docs/d.txt", "d\n");
  GtkWidget* p = abrirPainel();
  ASSERT_TRUE(esperarAte([&] { return linhas(p) == std::vector<std::string>{"docs", "src", "a.txt"}; }));
  const std::string raiz = pastaDoProjeto;

  struct Caso {
    const char* nome;
    std::string item, pasta;
    bool aceito;
  };
  // What is refused before anything moves.
  for (const Caso& c : {Caso{"a folder onto itself", raiz + "/src", raiz + "/src", false},
                        Caso{"a row nowhere known", raiz + "/nada", raiz + "/src", false}})
    EXPECT_EQ(zerezi::soltarNoExplorador(p, c.item, c.pasta), c.aceito) << c.nome;

  // Onto a folder: the file moves, the tree is listed again from the root.
  ASSERT_TRUE(zerezi::soltarNoExplorador(p, raiz + "/a.txt", raiz + "/docs"));
  ASSERT_TRUE(esperarAte([&] { return fs::exists(raiz + "/docs/a.txt"); }, 5s));
  EXPECT_FALSE(fs::exists(raiz + "/a.txt"));
  EXPECT_EQ(ler("docs/a.txt"), "a\n");
  ASSERT_TRUE(esperarAte([&] { return linhas(p) == std::vector<std::string>{"docs", "src"}; }));

  // Onto the free area, a row already in the root stays where it is.
  ASSERT_TRUE(zerezi::soltarNoExplorador(p, raiz + "/docs", ""));
  teste::girar(200ms);
  EXPECT_TRUE(fs::exists(raiz + "/docs/a.txt"));

  // A folder into one of its own subfolders is taken and then refused by the registry.
  ASSERT_TRUE(ativar(p, "src"));
  ASSERT_TRUE(esperarAte([&] { return linhas(p) == std::vector<std::string>{"docs", "src", "sub", "b.txt"}; }));
  ASSERT_TRUE(zerezi::soltarNoExplorador(p, raiz + "/src", raiz + "/src/sub"));
  teste::girar(300ms);
  EXPECT_TRUE(fs::exists(raiz + "/src/sub/c.txt"));
  EXPECT_FALSE(fs::exists(raiz + "/src/sub/src"));

  // From a folder onto the free area: into the root.
  ASSERT_TRUE(esperarAte([&] { return zerezi::soltarNoExplorador(p, raiz + "/src/b.txt", ""); }, 3s));
  ASSERT_TRUE(esperarAte([&] { return fs::exists(raiz + "/b.txt"); }, 5s));
  EXPECT_FALSE(fs::exists(raiz + "/src/b.txt"));
  ASSERT_TRUE(esperarAte([&] { return linhas(p) == std::vector<std::string>{"docs", "src", "b.txt"}; }))
      << "after a move every folder is collapsed";
}

// While a row is dragged it stays in place dimmed, and only a folder that
// would take it is tinted.
TEST_F(ExploradorArrasto, TheDraggedRowIsDimmedAndOnlyAFolderThatTakesItIsTinted) {
  escrever("a.txt", "a\n");
  escrever("docs/d.txt", "d\n");
  escrever("src/b.txt", "b\n");
  GtkWidget* p = abrirPainel();
  ASSERT_TRUE(esperarAte([&] { return linhas(p) == std::vector<std::string>{"docs", "src", "a.txt"}; }));
  const std::string raiz = pastaDoProjeto;
  GtkTreeView* arvore = GTK_TREE_VIEW(achar(p, "arvore-do-projeto"));
  ASSERT_NE(arvore, nullptr);
  GtkTreeViewColumn* coluna = gtk_tree_view_get_column(arvore, 0);
  // How the name cell of the row `nome` is drawn: dimmed, tinted.
  auto celula = [&](const std::string& nome) {
    GtkTreeModel* m = gtk_tree_view_get_model(arvore);
    GtkTreeIter it;
    std::pair<bool, bool> r{false, false};
    for (bool ok = gtk_tree_model_get_iter_first(m, &it); ok; ok = gtk_tree_model_iter_next(m, &it)) {
      gchar* n = nullptr;
      gtk_tree_model_get(m, &it, 1, &n, -1);
      const bool esta = n && nome == n;
      g_free(n);
      if (!esta) continue;
      gtk_tree_view_column_cell_set_cell_data(coluna, m, &it, FALSE, FALSE);
      GList* celulas = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(coluna));
      for (GList* l = celulas; l; l = l->next) {
        if (!GTK_IS_CELL_RENDERER_TEXT(l->data) || !gtk_cell_renderer_get_visible(GTK_CELL_RENDERER(l->data))) continue;
        gchar* texto = nullptr;
        gboolean apagada = FALSE, tingida = FALSE;
        g_object_get(l->data, "text", &texto, "foreground-set", &apagada, "cell-background-set", &tingida, nullptr);
        if (texto && nome == texto) r = {apagada != FALSE, tingida != FALSE};
        g_free(texto);
      }
      g_list_free(celulas);
    }
    return r;
  };
  struct Caso {
    const char* quando;
    std::string arrastado, sobre;
    bool aceita;
    std::pair<bool, bool> a, docs, src; // dimmed, tinted
  } casos[] = {
      {"a file over a folder", raiz + "/a.txt", raiz + "/docs", true, {true, false}, {false, true}, {false, false}},
      {"a file over a file", raiz + "/a.txt", raiz + "/src/b.txt", false, {true, false}, {false, false}, {false, false}},
      {"a folder over itself", raiz + "/src", raiz + "/src", false, {false, false}, {false, false}, {true, false}},
      {"the drag over", "", raiz + "/docs", false, {false, false}, {false, false}, {false, false}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.quando);
    EXPECT_EQ(zerezi::pairarNoExplorador(p, c.arrastado, c.sobre), c.aceita);
    EXPECT_EQ(celula("a.txt"), c.a);
    EXPECT_EQ(celula("docs"), c.docs);
    EXPECT_EQ(celula("src"), c.src);
  }
}

TEST_F(ExploradorArrasto, DesktopFilesAreCopiedIntoTheRootUntilOneAlreadyExists) {
  escrever("existe.txt", "original\n");
  GtkWidget* p = abrirPainel();
  const auto um = fora("um.txt", "1\n");
  const auto existe = fora("existe.txt", "de fora\n");
  const auto tres = fora("tres.txt", "3\n");
  soltarDoDesktop(p, {um, existe, tres});
  ASSERT_TRUE(esperarAte([&] { return fs::exists(pastaDoProjeto + "/um.txt"); }, 5s));
  EXPECT_EQ(ler("um.txt"), "1\n");
  teste::girar(300ms);
  EXPECT_EQ(ler("existe.txt"), "original\n") << "a dropped file never replaces one";
  EXPECT_FALSE(fs::exists(pastaDoProjeto + "/tres.txt")) << "the files after a failure are left out";
  EXPECT_EQ(linhas(p), (std::vector<std::string>{"existe.txt"})) << "the tree waits for the next listing";
  EXPECT_TRUE(esperarAte([&] {
    return !teste::todos(janela, [](GtkWidget* w) {
              return GTK_IS_LABEL(w) && teste::textoDe(w) == "existe.txt: O arquivo já existe.";
            }).empty();
  }, 3s));

  // A whole drop lists the root again.
  const auto quatro = fora("quatro.txt", "4\n");
  ASSERT_TRUE(esperarAte([&] { return !zerezi::recebendoEm(achar(p, "soltar-arquivos")); }));
  soltarDoDesktop(p, {quatro});
  ASSERT_TRUE(esperarAte([&] { return linhas(p) == std::vector<std::string>{"existe.txt", "quatro.txt", "um.txt"}; }, 5s));
}

TEST_F(ExploradorArrasto, ADroppedFileOverTwentyMegabytesIsRefusedAndOneOfExactlyThatIsWritten) {
  escrever("leia.txt", "x\n");
  GtkWidget* p = abrirPainel();
  const auto teto = fora("teto.bin", std::string(20 * 1024 * 1024, 'x'));
  const auto acima = fora("acima.bin", std::string(20 * 1024 * 1024 + 1, 'x'));
  soltarDoDesktop(p, {teto, acima});
  ASSERT_TRUE(esperarAte([&] { return fs::exists(pastaDoProjeto + "/teto.bin"); }, 10s));
  EXPECT_EQ(fs::file_size(pastaDoProjeto + "/teto.bin"), 20u * 1024 * 1024);
  EXPECT_TRUE(esperarAte([&] {
    return !teste::todos(janela, [](GtkWidget* w) {
              return GTK_IS_LABEL(w) && teste::textoDe(w) == "acima.bin: passa do teto de 20 MB.";
            }).empty();
  }, 5s));
  EXPECT_FALSE(fs::exists(pastaDoProjeto + "/acima.bin"));
}

} // namespace
