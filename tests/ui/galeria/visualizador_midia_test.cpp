#include "ui/galeria/visualizador_midia.hpp"

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <fstream>

#include "base/ouvivel.hpp"
#include "tests/comum/laco.hpp"
#include "tests/data/preferencias/apoio.hpp"
#include "tests/ui/galeria/pdf_de_teste.hpp"
#include "tests/ui/vista/widgets.hpp"

namespace {

using namespace std::chrono_literals;
using namespace zerezi::galeria;

base::Tarefa<void> abrirEMarcar(GtkWidget* contexto, MidiaVisualizavel m, bool& fechou) {
  co_await abrirMidiaNaGaleria(contexto, std::move(m), [] { return true; });
  fechou = true;
}

class VisualizadorTest : public ::testing::Test {
protected:
  void SetUp() override {
    gtk_init(nullptr, nullptr);
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 900, 600);
  }
  void TearDown() override { gtk_widget_destroy(janela); }

  MidiaVisualizavel item(const std::string& nome, const std::string& conteudo) {
    const std::string caminho = pasta.caminho() + "/" + nome;
    std::ofstream(caminho) << conteudo;
    return MidiaVisualizavel{nome, nome, "text/plain", [caminho]() -> base::Tarefa<std::optional<std::string>> {
                               co_return caminho;
                             }};
  }

  void abrir(std::vector<MidiaVisualizavel> itens, int indice, std::function<bool()> aindaVale = {},
             base::Ouvivel* custodia = nullptr) {
    tela = criarVisualizadorDeMidia(std::move(itens), indice, std::move(aindaVale), custodia, [this] { ++fechou; });
    gtk_container_add(GTK_CONTAINER(janela), tela);
    gtk_widget_show_all(janela);
    teste::girar(50ms);
  }

  void tecla(guint valor) {
    GdkEvent* e = gdk_event_new(GDK_KEY_PRESS);
    e->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(tela)));
    e->key.send_event = TRUE;
    e->key.keyval = valor;
    e->key.time = GDK_CURRENT_TIME;
    gdk_event_set_device(e, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
    gtk_widget_event(tela, e);
    gdk_event_free(e);
    teste::girar(20ms);
  }

  bool visivel(const char* nome) {
    GtkWidget* w = teste::achar(tela, nome);
    return w && gtk_widget_is_visible(w);
  }
  std::string texto(const char* nome) { return teste::textoDe(teste::achar(tela, nome)); }
  std::string textoDoAviso() {
    GtkWidget* w = teste::achar(tela, "visualizador-midia-aviso");
    return w ? teste::textoDe(w) : "";
  }

  teste::PastaTemporaria pasta;
  GtkWidget* janela = nullptr;
  GtkWidget* tela = nullptr;
  int fechou = 0;
};

TEST_F(VisualizadorTest, TeclasPassamOsItensSemSairDaListaEEscFecha) {
  abrir({item("a.txt", "um"), item("b.txt", "dois"), item("c.txt", "três")}, 0);
  EXPECT_EQ(texto("visualizador-midia-nome"), "a.txt");
  EXPECT_EQ(texto("visualizador-midia-posicao"), "1/3");
  EXPECT_FALSE(visivel("visualizador-midia-anterior"));
  EXPECT_TRUE(visivel("visualizador-midia-proximo"));
  EXPECT_TRUE(visivel("visualizador-midia-tira"));
  ASSERT_TRUE(teste::esperarAte([&] { return teste::achar(tela, "visualizador-midia-texto") != nullptr; }));

  tecla(GDK_KEY_Left); // already at the first
  EXPECT_EQ(texto("visualizador-midia-posicao"), "1/3");
  tecla(GDK_KEY_Right);
  tecla(GDK_KEY_Right);
  EXPECT_EQ(texto("visualizador-midia-posicao"), "3/3");
  EXPECT_EQ(texto("visualizador-midia-nome"), "c.txt");
  EXPECT_NE(teste::achar(tela, "visualizador-midia-pagina-2"), nullptr);
  EXPECT_EQ(teste::achar(tela, "visualizador-midia-pagina-0"), nullptr);
  EXPECT_FALSE(visivel("visualizador-midia-proximo"));
  tecla(GDK_KEY_Right); // past the end
  EXPECT_EQ(texto("visualizador-midia-posicao"), "3/3");

  gtk_button_clicked(GTK_BUTTON(teste::achar(tela, "visualizador-midia-miniatura-0")));
  teste::girar(20ms);
  EXPECT_EQ(texto("visualizador-midia-posicao"), "1/3");

  tecla(GDK_KEY_Escape);
  EXPECT_EQ(fechou, 1);
}

TEST_F(VisualizadorTest, UmItemSoNaoTemPosicaoSetasNemTira) {
  abrir({item("so.md", "x")}, 0);
  EXPECT_FALSE(visivel("visualizador-midia-posicao"));
  EXPECT_FALSE(visivel("visualizador-midia-anterior"));
  EXPECT_FALSE(visivel("visualizador-midia-proximo"));
  EXPECT_EQ(teste::achar(tela, "visualizador-midia-tira"), nullptr);
  // Zoom only for images.
  EXPECT_FALSE(visivel("visualizador-midia-mais"));
  EXPECT_TRUE(visivel("visualizador-midia-abrir-com"));
}

TEST_F(VisualizadorTest, ArquivoQueNaoVemENaoTemPreviaMostramAviso) {
  MidiaVisualizavel falha{"f", "f.txt", "text/plain", []() -> base::Tarefa<std::optional<std::string>> {
                            throw std::runtime_error("rede");
                            co_return std::nullopt;
                          }};
  auto doc = item("planilha.ods", "x");
  doc.mime = "application/vnd.oasis.opendocument.spreadsheet";
  abrir({falha, doc}, 0);
  ASSERT_TRUE(teste::esperarAte([&] { return !textoDoAviso().empty(); }));
  EXPECT_EQ(textoDoAviso(), "Não consegui abrir o arquivo");
  tecla(GDK_KEY_Right);
  ASSERT_TRUE(teste::esperarAte([&] { return teste::achar(tela, "visualizador-midia-abrir-com-central"); }));
  EXPECT_EQ(textoDoAviso(), "planilha.ods\nSem prévia para este tipo de arquivo.");
}

TEST_F(VisualizadorTest, QuandoOAbridorDeixaDeValerSoSobraOAvisoDaConta) {
  base::Ouvivel custodia;
  bool vale = true;
  abrir({item("a.txt", "um"), item("b.txt", "dois")}, 1, [&] { return vale; }, &custodia);
  EXPECT_EQ(texto("visualizador-midia-posicao"), "2/2");
  custodia.notifyListeners();
  EXPECT_EQ(teste::achar(tela, "visualizador-midia-conta-mudou"), nullptr);
  vale = false;
  custodia.notifyListeners();
  GtkWidget* b = teste::achar(tela, "visualizador-midia-conta-mudou");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(teste::achar(tela, "visualizador-midia-nome"), nullptr);
  tecla(GDK_KEY_Left); // no more paging
  gtk_button_clicked(GTK_BUTTON(b));
  EXPECT_EQ(fechou, 1);
}

TEST_F(VisualizadorTest, AbreNaPosicaoDoEscopoOuSozinhoQuandoNaoEstaNele) {
  GtkWidget* sobre = gtk_overlay_new();
  GtkWidget* lista = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  GtkWidget* mensagem = gtk_label_new("m");
  gtk_container_add(GTK_CONTAINER(lista), mensagem);
  gtk_container_add(GTK_CONTAINER(sobre), lista);
  gtk_container_add(GTK_CONTAINER(janela), sobre);
  gtk_widget_show_all(janela);
  const std::vector<MidiaVisualizavel> doEscopo = {item("a.txt", "1"), item("b.txt", "2"), item("c.txt", "3")};
  definirEscopoGaleriaDeMidia(lista, [doEscopo] { return doEscopo; });
  auto posicao = [&]() -> std::string {
    GtkWidget* w = teste::achar(sobre, "visualizador-midia-posicao");
    return w && gtk_widget_is_visible(w) ? teste::textoDe(w) : "";
  };

  bool fechou1 = false;
  base::disparar(abrirEMarcar(mensagem, doEscopo[1], fechou1), "teste");
  teste::girar(50ms);
  EXPECT_EQ(posicao(), "2/3");
  gtk_button_clicked(GTK_BUTTON(teste::achar(sobre, "visualizador-midia-fechar")));
  ASSERT_TRUE(teste::esperarAte([&] { return fechou1; }));
  EXPECT_EQ(teste::achar(sobre, "visualizador-midia"), nullptr);

  auto fora = item("fora.txt", "x");
  fora.id = "outro";
  base::disparar(abrirMidiaNaGaleria(mensagem, fora, [] { return true; }), "teste");
  teste::girar(50ms);
  EXPECT_EQ(teste::textoDe(teste::achar(sobre, "visualizador-midia-nome")), "fora.txt");
  EXPECT_EQ(posicao(), "");
  EXPECT_EQ(teste::achar(sobre, "visualizador-midia-tira"), nullptr);
}

TEST_F(VisualizadorTest, ZoomDaImagemLimitadoEZeradoAoPassar) {
  const std::string png = pasta.caminho() + "/foto.png";
  GdkPixbuf* p = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 100, 50);
  gdk_pixbuf_fill(p, 0x3366ccff);
  ASSERT_TRUE(gdk_pixbuf_save(p, png.c_str(), "png", nullptr, nullptr));
  g_object_unref(p);
  MidiaVisualizavel foto{"foto", "foto.png", "image/png", [png]() -> base::Tarefa<std::optional<std::string>> {
                           co_return png;
                         }};
  abrir({foto, item("b.txt", "dois")}, 0);
  auto largura = [&] {
    GtkWidget* q = teste::achar(tela, "visualizador-midia-quadro");
    GdkPixbuf* px = q ? gtk_image_get_pixbuf(GTK_IMAGE(q)) : nullptr;
    return px ? gdk_pixbuf_get_width(px) : 0;
  };
  ASSERT_TRUE(teste::esperarAte([&] { return largura() == 100; }));
  EXPECT_TRUE(visivel("visualizador-midia-mais"));
  for (int i = 0; i < 6; ++i) tecla(GDK_KEY_equal);
  ASSERT_TRUE(teste::esperarAte([&] { return largura() == 600; })) << largura();
  gtk_button_clicked(GTK_BUTTON(teste::achar(tela, "visualizador-midia-menos")));
  ASSERT_TRUE(teste::esperarAte([&] { return largura() == 400; })) << largura();
  tecla(GDK_KEY_Right);
  EXPECT_FALSE(visivel("visualizador-midia-mais"));
  tecla(GDK_KEY_Left);
  ASSERT_TRUE(teste::esperarAte([&] { return largura() == 100; })) << largura();
}

TEST_F(VisualizadorTest, PdfMostraAsPaginasOuOAvisoSemPrevia) {
  auto pdf = item("tres.pdf", teste::pdfDeTeste(3));
  pdf.mime = "application/pdf";
  auto quebrado = item("quebrado.pdf", "não é PDF");
  quebrado.mime = "application/pdf";
  abrir({pdf, quebrado}, 0);
  auto paginas = [&] {
    GtkWidget* l = teste::achar(tela, "visualizador-midia-pdf");
    return l ? teste::todos(l, [](GtkWidget* w) { return GTK_IS_IMAGE(w); }).size() : 0u;
  };
  auto spinners = [&] {
    GtkWidget* l = teste::achar(tela, "visualizador-midia-pdf");
    return l ? teste::todos(l, [](GtkWidget* w) { return GTK_IS_SPINNER(w); }).size() : 99u;
  };
  ASSERT_TRUE(teste::esperarAte([&] { return paginas() == 3 && spinners() == 0; })) << paginas() << spinners();
  tecla(GDK_KEY_Right);
  ASSERT_TRUE(teste::esperarAte([&] { return !textoDoAviso().empty(); }));
  EXPECT_EQ(textoDoAviso(), "Sem prévia para este tipo de arquivo.");
}

TEST_F(VisualizadorTest, JanelaEstreitaJuntaAsAcoesNumMenu) {
  struct Caso {
    int largura;
    bool menu;
  };
  for (const auto& c : {Caso{719, true}, Caso{720, false}}) {
    gtk_widget_destroy(janela);
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), c.largura, 500);
    abrir({item("a.txt", "um")}, 0);
    ASSERT_TRUE(teste::esperarAte([&] { return gtk_widget_get_allocated_width(tela) == c.largura; }, 2000ms))
        << gtk_widget_get_allocated_width(tela);
    teste::girar(50ms);
    EXPECT_EQ(visivel("visualizador-midia-acoes"), c.menu) << c.largura;
    EXPECT_EQ(visivel("visualizador-midia-copiar"), !c.menu) << c.largura;
  }
}

} // namespace
