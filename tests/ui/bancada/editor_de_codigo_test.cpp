// The editor beyond typing and saving: the diff of the unsaved changes, the
// minimap kept across files, each file's scroll offset remembered for its
// conversation and project only, and the status bar under the code.
#include "tests/ui/bancada/comum_da_bancada.hpp"
#include "ui/projeto_painel/projeto_painel.hpp"

namespace {

using namespace std::chrono_literals;
using teste::achar;
using teste::esperarAte;

bool visivelNoEditor(GtkWidget* w) { return w && gtk_widget_is_visible(w); }

class EditorDeCodigo : public teste::BancadaTeste {
protected:
  void TearDown() override {
    while (GtkWidget* w = teste::janelaChamada("painel-diff-arquivo")) gtk_widget_destroy(w);
    BancadaTeste::TearDown();
  }

  GtkWidget* painelDe(const std::string& id) {
    GtkWidget* p = mostrar(zerezi::ProjetoPainel(*estado, {.conversaId = id}), 1000, 600);
    EXPECT_TRUE(esperarAte([&] { return !linhas(p).empty(); }));
    return p;
  }

  bool abrir(GtkWidget* p, const std::string& nome) {
    if (!ativar(p, nome)) return false;
    return esperarAte([&] { return teste::textoDe(achar(p, "editor-nome")) == nome && visivelNoEditor(achar(p, "editor-codigo")); });
  }

  static GtkAdjustment* vertical(GtkWidget* p) {
    GtkWidget* rolagem = gtk_widget_get_parent(achar(p, "editor-codigo"));
    return gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(rolagem));
  }

  static std::string textoDaVista(GtkWidget* vista) {
    GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(vista));
    GtkTextIter i, f;
    gtk_text_buffer_get_bounds(b, &i, &f);
    gchar* t = gtk_text_buffer_get_text(b, &i, &f, FALSE);
    std::string r = t;
    g_free(t);
    return r;
  }
};

TEST_F(EditorDeCodigo, TheDiffShowsWhatTheUnsavedTextChangedAgainstTheSavedOne) {
  escrever("a.txt", "um\ndois\ntres\n");
  abrirConversa("A");
  GtkWidget* p = painelDe(zerezi::nucleo(*estado).current->id());
  ASSERT_TRUE(abrir(p, "a.txt"));
  GtkWidget* comparar = achar(p, "editor-comparar");
  EXPECT_FALSE(gtk_widget_get_sensitive(comparar)) << "nothing unsaved, nothing to compare";

  GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(achar(p, "editor-codigo")));
  gtk_text_buffer_set_text(b, "um\nDOIS\ntres\nquatro\n", -1);
  ASSERT_TRUE(gtk_widget_get_sensitive(comparar));
  gtk_button_clicked(GTK_BUTTON(comparar));
  GtkWidget* diff = nullptr;
  ASSERT_TRUE(esperarAte([&] { return (diff = teste::janelaChamada("painel-diff-arquivo")) != nullptr; }));
  EXPECT_EQ(teste::textoDe(achar(diff, "diff-titulo")), "Alterações não salvas");
  EXPECT_EQ(teste::textoDe(achar(diff, "diff-contagem")), "+2  \u22121");
  const std::string linhasDoDiff = textoDaVista(achar(diff, "diff-linhas"));
  for (const char* l : {"   2       - dois", "        2  + DOIS", "        4  + quatro", "   1    1    um"})
    EXPECT_NE(linhasDoDiff.find(l), std::string::npos) << l << " in\n" << linhasDoDiff;
  gtk_button_clicked(GTK_BUTTON(achar(diff, "diff-fechar")));
  ASSERT_TRUE(esperarAte([&] { return teste::janelaChamada("painel-diff-arquivo") == nullptr; }));
  EXPECT_EQ(ler("a.txt"), "um\ndois\ntres\n") << "comparing writes nothing";
}

TEST_F(EditorDeCodigo, TheMinimapStaysOnAcrossFilesUntilTurnedOff) {
  escrever("a.txt", "abc\n");
  escrever("b.txt", "def\n");
  abrirConversa("A");
  GtkWidget* p = painelDe(zerezi::nucleo(*estado).current->id());
  ASSERT_TRUE(abrir(p, "a.txt"));
  EXPECT_FALSE(visivelNoEditor(achar(p, "minimapa-editor"))) << "off at first";
  gtk_button_clicked(GTK_BUTTON(achar(p, "editor-minimapa")));
  EXPECT_TRUE(visivelNoEditor(achar(p, "minimapa-editor")));
  ASSERT_TRUE(abrir(p, "b.txt"));
  EXPECT_TRUE(visivelNoEditor(achar(p, "minimapa-editor"))) << "the next file keeps it";
  EXPECT_TRUE(esperarAte([&] { return gtk_widget_get_allocated_width(achar(p, "minimapa-editor")) == 66; }))
      << gtk_widget_get_allocated_width(achar(p, "minimapa-editor"));
  gtk_button_clicked(GTK_BUTTON(achar(p, "editor-minimapa")));
  EXPECT_FALSE(visivelNoEditor(achar(p, "minimapa-editor")));
}

TEST_F(EditorDeCodigo, EachFileReopensWhereItWasScrolledInItsOwnConversationOnly) {
  std::string longo;
  for (int i = 0; i < 600; ++i) longo += "linha " + std::to_string(i) + "\n";
  escrever("longo.txt", longo);
  escrever("curto.txt", "x\n");
  abrirConversa("A");
  const std::string a = zerezi::nucleo(*estado).current->id();
  GtkWidget* p = painelDe(a);
  ASSERT_TRUE(abrir(p, "longo.txt"));
  ASSERT_TRUE(esperarAte([&] {
    GtkAdjustment* v = vertical(p);
    return gtk_adjustment_get_upper(v) - gtk_adjustment_get_page_size(v) > 2000;
  }, 5s));
  gtk_adjustment_set_value(vertical(p), 1500);
  ASSERT_TRUE(abrir(p, "curto.txt"));
  ASSERT_TRUE(abrir(p, "longo.txt"));
  EXPECT_TRUE(esperarAte([&] { return gtk_adjustment_get_value(vertical(p)) == 1500; }, 5s))
      << gtk_adjustment_get_value(vertical(p));

  // The same file under another conversation starts at the top.
  gtk_widget_destroy(janela);
  janela = nullptr;
  abrirConversa("B");
  GtkWidget* q = painelDe(zerezi::nucleo(*estado).current->id());
  ASSERT_TRUE(abrir(q, "longo.txt"));
  teste::girar(200ms);
  EXPECT_EQ(gtk_adjustment_get_value(vertical(q)), 0);
}

TEST_F(EditorDeCodigo, TheStatusBarFollowsTheCaretAndTheText) {
  escrever("a.txt", "um\ndois\n");
  escrever("vazio.txt", "");
  escrever("bin.dat", std::string("\xff\xfe\x00", 3));
  abrirConversa("A");
  GtkWidget* p = painelDe(zerezi::nucleo(*estado).current->id());
  ASSERT_TRUE(abrir(p, "a.txt"));
  GtkWidget* status = achar(p, "editor-status");
  ASSERT_NE(status, nullptr);
  EXPECT_TRUE(esperarAte([&] { return gtk_widget_get_allocated_height(status) >= 29; }));
  GtkWidget* posicao = achar(status, "editor-status-posicao");
  const std::string fixo = "  ·  UTF-8  ·  LF  ·  Espaços: 2  ·  Local";
  EXPECT_EQ(teste::textoDe(posicao), "Linha 1, coluna 1  ·  3 linhas  ·  8 caracteres" + fixo);
  EXPECT_EQ(teste::textoDe(achar(status, "editor-status-modo")), "Editor");
  // The problems chip of a local project sits here, green before any analysis.
  GtkWidget* chip = achar(status, "editor-problemas");
  ASSERT_NE(chip, nullptr);
  EXPECT_TRUE(gtk_widget_is_visible(chip));
  GtkWidget* icone = gtk_button_get_image(GTK_BUTTON(chip));
  ASSERT_NE(icone, nullptr);
  EXPECT_TRUE(gtk_style_context_has_class(gtk_widget_get_style_context(icone), "editor-sem-problemas"));

  // Moving the caret and typing change it at once; "😀" is two UTF-16 units.
  GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(achar(p, "editor-codigo")));
  GtkTextIter it;
  gtk_text_buffer_get_iter_at_line_offset(b, &it, 1, 3);
  gtk_text_buffer_place_cursor(b, &it);
  EXPECT_EQ(teste::textoDe(posicao), "Linha 2, coluna 4  ·  3 linhas  ·  8 caracteres" + fixo);
  gtk_text_buffer_insert_at_cursor(b, "\U0001F600\nx", -1);
  EXPECT_EQ(teste::textoDe(posicao), "Linha 3, coluna 2  ·  4 linhas  ·  12 caracteres" + fixo);
  // A selection counts from its moving end.
  GtkTextIter inicio;
  gtk_text_buffer_get_start_iter(b, &inicio);
  gtk_text_buffer_get_iter_at_line_offset(b, &it, 1, 2);
  gtk_text_buffer_select_range(b, &inicio, &it);
  EXPECT_EQ(teste::textoDe(posicao), "Linha 1, coluna 1  ·  4 linhas  ·  12 caracteres" + fixo);

  gtk_text_buffer_set_text(b, "um\ndois\n", -1); // back to the saved text: no question on leaving
  ASSERT_TRUE(abrir(p, "vazio.txt"));
  EXPECT_EQ(teste::textoDe(posicao), "Linha 1, coluna 1  ·  1 linhas  ·  0 caracteres" + fixo);

  ASSERT_TRUE(abrir(p, "bin.dat"));
  EXPECT_EQ(teste::textoDe(achar(status, "editor-status-modo")), "Somente leitura") << "not UTF-8: read only";
}

} // namespace
