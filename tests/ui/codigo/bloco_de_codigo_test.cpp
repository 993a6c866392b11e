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

} // namespace
