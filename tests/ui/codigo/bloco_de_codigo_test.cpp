#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "tests/comum/laco.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/mensagem/codigo/codigo_realce.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
using teste::achar;

namespace {

struct Bloco : ::testing::Test {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 500, 300);
    // The top notices go on the nearest overlay.
    sobreposicao = gtk_overlay_new();
    gtk_container_add(GTK_CONTAINER(janela), sobreposicao);
  }
  void TearDown() override { gtk_widget_destroy(janela); }
  GtkWidget* mostrar(GtkWidget* bloco) {
    gtk_container_add(GTK_CONTAINER(sobreposicao), bloco);
    gtk_widget_show_all(janela);
    teste::girar(30ms);
    return bloco;
  }
  static bool temClasse(GtkWidget* w, const char* classe) {
    return gtk_style_context_has_class(gtk_widget_get_style_context(w), classe);
  }
  std::string aviso() {
    GtkWidget* texto = achar(janela, "aviso_texto");
    return texto ? teste::textoDe(texto) : "";
  }
  GtkWidget* janela = nullptr;
  GtkWidget* sobreposicao = nullptr;
};

TEST_F(Bloco, TheHeaderNamesTheLanguageAndOffersPreviewOnlyForPages) {
  const struct {
    const char* linguagem;
    const char* codigo;
    const char* rotulo;
    bool previa;
  } casos[] = {
      {"", "x = 1", "código", false},          {" SQL ", "select 1;", "sql", false},
      {"Python", "print(1)", "python", false}, {"html", "<p>oi</p>", "html", true},
      {"svg", "<svg/>", "svg", true},          {"", "  <svg viewBox=\"0 0 1 1\"></svg>", "código", true},
      {"php", "<?php echo 1;", "php", true},
  };
  for (const auto& c : casos) {
    GtkWidget* bloco = BlocoDeCodigo(c.linguagem, c.codigo, Brilho::claro);
    g_object_ref_sink(bloco);
    EXPECT_EQ(teste::textoDe(achar(bloco, "bloco_de_codigo_linguagem")), c.rotulo) << c.codigo;
    EXPECT_EQ(achar(bloco, "bloco_de_codigo_previa") != nullptr, c.previa) << c.codigo;
    ASSERT_NE(achar(bloco, "bloco_de_codigo_copiar"), nullptr);
    EXPECT_EQ(teste::textoDe(achar(bloco, "bloco_de_codigo_texto")), c.codigo);
    gtk_widget_destroy(bloco);
    g_object_unref(bloco);
  }
}

TEST_F(Bloco, TheCopyButtonPutsTheCodeOnTheClipboard) {
  const std::string codigo = "fn main() {\n    println!(\"olá < mundo\");\n}\n";
  GtkWidget* bloco = mostrar(BlocoDeCodigo("rust", codigo));
  GtkClipboard* area = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  gtk_clipboard_set_text(area, "antes", -1);
  gtk_button_clicked(GTK_BUTTON(achar(bloco, "bloco_de_codigo_copiar")));
  gchar* copiado = gtk_clipboard_wait_for_text(area);
  ASSERT_NE(copiado, nullptr);
  EXPECT_EQ(std::string(copiado), codigo);
  g_free(copiado);
  EXPECT_EQ(aviso(), "Código copiado");
}

TEST_F(Bloco, APreviewThatCannotBeWrittenSaysSoAndTheBlockStays) {
  namespace fs = std::filesystem;
  // The support folder lies under a plain file, so no folder can be made there.
  const fs::path arquivo = fs::temp_directory_path() / ("nao-pasta-" + std::to_string(::getpid()));
  std::ofstream(arquivo) << "x";
  g_setenv("XDG_DATA_HOME", arquivo.c_str(), TRUE);
  GtkWidget* bloco = mostrar(BlocoDeCodigo("html", "<p>oi</p>"));
  gtk_button_clicked(GTK_BUTTON(achar(bloco, "bloco_de_codigo_previa")));
  ASSERT_TRUE(teste::esperarAte([&] { return !aviso().empty(); }, 5000ms));
  EXPECT_EQ(aviso().rfind("Não consegui abrir a prévia: ", 0), 0u) << aviso();
  EXPECT_GT(aviso().size(), std::string("Não consegui abrir a prévia: ").size()) << "with the reason";
  EXPECT_EQ(teste::textoDe(achar(bloco, "bloco_de_codigo_texto")), "<p>oi</p>");
  g_unsetenv("XDG_DATA_HOME");
  fs::remove(arquivo);
}

TEST_F(Bloco, TheBodyIsHighlightedAndScrollsSidewaysInsteadOfWrapping) {
  const std::string longa = "x = [" + std::string(400, '1') + "]\nprint(x)\n";
  GtkWidget* bloco = mostrar(BlocoDeCodigo("py", longa, Brilho::escuro));
  GtkWidget* texto = achar(bloco, "bloco_de_codigo_texto");
  EXPECT_FALSE(gtk_label_get_line_wrap(GTK_LABEL(texto)));
  EXPECT_TRUE(gtk_label_get_selectable(GTK_LABEL(texto)));
  // Styled: Pango holds colour attributes for the spans.
  PangoAttrList* atributos = gtk_label_get_attributes(GTK_LABEL(texto));
  PangoLayout* layout = gtk_label_get_layout(GTK_LABEL(texto));
  atributos = atributos ? atributos : pango_layout_get_attributes(layout);
  ASSERT_NE(atributos, nullptr);
  bool temCor = false;
  PangoAttrIterator* it = pango_attr_list_get_iterator(atributos);
  do {
    if (pango_attr_iterator_get(it, PANGO_ATTR_FOREGROUND)) temCor = true;
  } while (pango_attr_iterator_next(it));
  pango_attr_iterator_destroy(it);
  EXPECT_TRUE(temCor);
  // The window did not grow to the line's width: the body scrolls.
  EXPECT_LE(gtk_widget_get_allocated_width(bloco), 520);
  GtkWidget* rolagem = achar(bloco, "bloco_de_codigo_rolagem");
  GtkAdjustment* h = gtk_scrolled_window_get_hadjustment(GTK_SCROLLED_WINDOW(rolagem));
  EXPECT_GT(gtk_adjustment_get_upper(h), gtk_adjustment_get_page_size(h));
  EXPECT_TRUE(temClasse(bloco, "escuro"));
}

TEST_F(Bloco, WithoutAFixedBrightnessTheBlockFollowsTheApplicationsTheme) {
  GtkSettings* ajustes = gtk_settings_get_default();
  g_object_set(ajustes, "gtk-application-prefer-dark-theme", FALSE, nullptr);
  GtkWidget* bloco = mostrar(BlocoDeCodigo("c", "int main(void) { return 0; }"));
  GtkWidget* texto = achar(bloco, "bloco_de_codigo_texto");
  EXPECT_TRUE(temClasse(bloco, "claro"));
  const std::string claro = gtk_label_get_label(GTK_LABEL(texto));

  g_object_set(ajustes, "gtk-application-prefer-dark-theme", TRUE, nullptr);
  EXPECT_TRUE(temClasse(bloco, "escuro"));
  EXPECT_FALSE(temClasse(bloco, "claro"));
  const std::string escuro = gtk_label_get_label(GTK_LABEL(texto));
  EXPECT_NE(claro, escuro) << "the spans are drawn in the dark theme's colours";
  EXPECT_NE(escuro.find(corHex(*temaCodigoZerezi(Brilho::escuro).at("keyword").cor)), std::string::npos);

  // A fixed block does not follow.
  GtkWidget* fixo = BlocoDeCodigo("c", "int x;", Brilho::claro);
  g_object_ref_sink(fixo);
  g_object_set(ajustes, "gtk-application-prefer-dark-theme", FALSE, nullptr);
  g_object_set(ajustes, "gtk-application-prefer-dark-theme", TRUE, nullptr);
  EXPECT_TRUE(temClasse(fixo, "claro"));
  gtk_widget_destroy(fixo);
  g_object_unref(fixo);
  g_object_set(ajustes, "gtk-application-prefer-dark-theme", FALSE, nullptr);
}

// Long code: C with a comment that spans the first slices' boundary, so the
// highlighter must carry its state from one slice to the next.
std::string codigoLongo(int linhas) {
  std::string c = "#include <stdio.h>\n";
  for (int i = 1; i < linhas; ++i) {
    if (i == kLinhasPorFatia - 3) c += "/* um comentário\n";
    else if (i == kLinhasPorFatia + 4) c += "   fim */ int depois = 1;\n";
    else c += "int valor" + std::to_string(i) + " = calcular(\"" + std::to_string(i) + "\");\n";
  }
  return c;
}

std::vector<GtkWidget*> fatias(GtkWidget* bloco) {
  return teste::todos(bloco, [](GtkWidget* w) { return std::string(gtk_widget_get_name(w)) == "bloco_de_codigo_fatia"; });
}

TEST_F(Bloco, LongCodeArrivesInSlicesHighlightedAsOneTextWithItsHeightHeld) {
  _memoriaDeRealce().limpar();
  const std::string codigo = codigoLongo(12 * int(kLinhasPorFatia) + 5);
  const std::size_t esperadas = cortesEmFatias(codigo.substr(0, codigo.size() - 1)).size();
  ASSERT_GT(esperadas, 10u);
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_container_add(GTK_CONTAINER(sobreposicao), rolagem);
  GtkWidget* bloco = BlocoDeCodigo("c", codigo, Brilho::claro);
  gtk_container_add(GTK_CONTAINER(rolagem), bloco);
  // Built with its first slice only: the rest comes frame by frame.
  EXPECT_EQ(fatias(bloco).size(), 1u);
  gtk_widget_show_all(janela);
  ASSERT_TRUE(teste::esperarAte([&] { return fatias(bloco).size() >= 3; }));
  const int alturaACaminho = gtk_widget_get_allocated_height(bloco);
  ASSERT_TRUE(teste::esperarAte([&] { return fatias(bloco).size() == esperadas; }));
  teste::girar(50ms);
  const int altura = gtk_widget_get_allocated_height(bloco);
  EXPECT_NEAR(alturaACaminho, altura, altura * 0.03) << "the slices to come hold their height";

  std::string juntado;
  for (GtkWidget* f : fatias(bloco)) juntado += (juntado.empty() ? "" : "\n") + teste::textoDe(f);
  EXPECT_EQ(juntado + "\n", codigo);

  // What the slices read is remembered as the whole text's result, and is
  // what highlighting the text at once gives: the comment's state crossed
  // the slices' boundary.
  const auto chave = chaveDeRealce(temaCodigoZerezi(Brilho::claro), "c", codigo.substr(0, codigo.size() - 1));
  ASSERT_TRUE(chave);
  SpansDeCodigo* lembrado = _memoriaDeRealce().achar(*chave);
  ASSERT_NE(lembrado, nullptr);
  const std::vector<SpanDeCodigo> emFatias = **lembrado;
  _memoriaDeRealce().limpar();
  const std::vector<SpanDeCodigo> inteiro = *spansDeCodigo("c", temaCodigoZerezi(Brilho::claro), codigo.substr(0, codigo.size() - 1));
  EXPECT_EQ(emFatias, inteiro);
  const std::string comentario = corHex(*temaCodigoZerezi(Brilho::claro).at("comment").cor);
  const std::string marcacao = gtk_label_get_label(GTK_LABEL(fatias(bloco)[1]));
  EXPECT_NE(marcacao.find(comentario), std::string::npos) << "the comment goes on in the second slice";

  // Drawn again from the memory, at once.
  GtkWidget* outro = BlocoDeCodigo("c", codigo, Brilho::claro);
  g_object_ref_sink(outro);
  EXPECT_EQ(gtk_label_get_label(GTK_LABEL(fatias(outro)[0])), std::string(gtk_label_get_label(GTK_LABEL(fatias(bloco)[0]))));
  gtk_widget_destroy(outro);
  g_object_unref(outro);
}

TEST_F(Bloco, ALongBlockFollowsTheThemeAndMayGoWhileItsSlicesAreComing) {
  GtkSettings* ajustes = gtk_settings_get_default();
  g_object_set(ajustes, "gtk-application-prefer-dark-theme", FALSE, nullptr);
  const std::string codigo = codigoLongo(6 * int(kLinhasPorFatia));
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_container_add(GTK_CONTAINER(sobreposicao), rolagem);
  GtkWidget* bloco = BlocoDeCodigo("c", codigo);
  gtk_container_add(GTK_CONTAINER(rolagem), bloco);
  gtk_widget_show_all(janela);
  const std::size_t esperadas = cortesEmFatias(codigo.substr(0, codigo.size() - 1)).size();
  ASSERT_TRUE(teste::esperarAte([&] { return fatias(bloco).size() == esperadas; }));

  g_object_set(ajustes, "gtk-application-prefer-dark-theme", TRUE, nullptr);
  EXPECT_TRUE(temClasse(bloco, "escuro"));
  ASSERT_TRUE(teste::esperarAte([&] { return fatias(bloco).size() == esperadas; }));
  const std::string escuro = corHex(*temaCodigoZerezi(Brilho::escuro).at("string").cor);
  for (GtkWidget* f : fatias(bloco))
    EXPECT_NE(std::string(gtk_label_get_label(GTK_LABEL(f))).find(escuro), std::string::npos);
  g_object_set(ajustes, "gtk-application-prefer-dark-theme", FALSE, nullptr);

  // Gone in the middle of its slices: nothing runs after it.
  GtkWidget* outro = BlocoDeCodigo("c", codigoLongo(20 * int(kLinhasPorFatia)), Brilho::escuro);
  gtk_container_remove(GTK_CONTAINER(rolagem), bloco);
  gtk_container_add(GTK_CONTAINER(rolagem), outro);
  gtk_widget_show_all(janela);
  ASSERT_TRUE(teste::esperarAte([&] { return fatias(outro).size() >= 2; }));
  EXPECT_LT(fatias(outro).size(), 20u);
  gtk_widget_destroy(outro);
  teste::girar(100ms);
}

TEST_F(Bloco, ABlockOnScreenAsksForNoMoreFrames) {
  // Its scrollbars take their look at once: a fade would restyle them at
  // every frame for half a second, through a path as deep as the answer.
  GtkWidget* bloco = mostrar(BlocoDeCodigo("py", "x = [" + std::string(400, '1') + "]\nprint(x)\n"));
  // Counted on the scrollbars themselves: another window on a shared
  // display may draw this one again, and a late highlight once more.
  int estilos = 0;
  const auto barras = teste::todos(bloco, [](GtkWidget* w) { return GTK_IS_SCROLLBAR(w); });
  ASSERT_FALSE(barras.empty());
  std::vector<gulong> ids;
  for (GtkWidget* b : barras)
    ids.push_back(g_signal_connect(b, "style-updated", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                                     ++*static_cast<int*>(d);
                                   }),
                                   &estilos));
  teste::girar(500ms);
  for (std::size_t i = 0; i < barras.size(); ++i) g_signal_handler_disconnect(barras[i], ids[i]);
  EXPECT_LE(estilos, 2 * int(barras.size()));
}

} // namespace
