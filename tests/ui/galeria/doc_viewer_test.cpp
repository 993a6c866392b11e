#include "ui/mensagem/midias/doc_viewer.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <fstream>

#include "data/registros/content_part.hpp"
#include "tests/comum/laco.hpp"
#include "tests/data/preferencias/apoio.hpp"
#include "tests/ui/vista/widgets.hpp"

namespace {

using zerezi::ContentPart;

class DocViewerTest : public ::testing::Test {
protected:
  void SetUp() override { gtk_init(nullptr, nullptr); }
  void TearDown() override {
    if (pagina) gtk_widget_destroy(pagina);
  }

  void abrir(ContentPart::Campos c) {
    c.type = "doc";
    pagina = zerezi::criarVisualizadorDoc(ContentPart(std::move(c)), [] {});
    g_object_ref_sink(pagina);
  }
  bool pronto() {
    return teste::achar(pagina, "visualizador-doc-texto") || teste::achar(pagina, "visualizador-doc-nao-deu");
  }
  std::string texto(const char* nome) {
    GtkWidget* w = teste::achar(pagina, nome);
    return w ? teste::textoDe(w) : "<nenhum>";
  }

  teste::PastaTemporaria pasta;
  GtkWidget* pagina = nullptr;
};

TEST_F(DocViewerTest, MostraOTextoQueAIaRecebeu) {
  const std::string p = pasta.caminho() + "/notas.md";
  std::ofstream(p) << "# Reunião\nitens";
  abrir({.path = p, .nome = "notas.md", .tamanho = 2048, .lido = true});
  EXPECT_EQ(texto("visualizador-doc-titulo"), "notas.md");
  EXPECT_EQ(texto("visualizador-doc-subtitulo"), "MD · 2 KB");
  ASSERT_TRUE(teste::esperarAte([&] { return pronto(); }));
  EXPECT_EQ(texto("visualizador-doc-texto"), "# Reunião\nitens");
  EXPECT_NE(teste::achar(pagina, "visualizador-doc-abrir-fora"), nullptr);
}

TEST_F(DocViewerTest, SemLeituraNoAnexoDizPorQueComOMotivoGuardado) {
  const std::string p = pasta.caminho() + "/legivel.md";
  std::ofstream(p) << "dá para ler";
  abrir({.path = p, .nome = "legivel.md", .lido = false, .motivo = "passa do teto de tamanho"});
  ASSERT_TRUE(teste::esperarAte([&] { return pronto(); }));
  EXPECT_EQ(teste::achar(pagina, "visualizador-doc-texto"), nullptr);
  EXPECT_EQ(texto("visualizador-doc-motivo"), "passa do teto de tamanho");
}

TEST_F(DocViewerTest, SemCaminhoNemNomeNaoTemBotaoDeAbrir) {
  abrir({.lido = true});
  EXPECT_EQ(texto("visualizador-doc-titulo"), "Documento");
  EXPECT_EQ(texto("visualizador-doc-subtitulo"), " · 0 B");
  EXPECT_EQ(teste::achar(pagina, "visualizador-doc-abrir-fora"), nullptr);
  ASSERT_TRUE(teste::esperarAte([&] { return pronto(); }));
  EXPECT_NE(teste::achar(pagina, "visualizador-doc-nao-deu"), nullptr);
  EXPECT_EQ(teste::achar(pagina, "visualizador-doc-motivo"), nullptr);
}

} // namespace
