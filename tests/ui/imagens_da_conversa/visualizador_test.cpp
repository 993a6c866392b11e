#include <cstdlib>
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <sys/stat.h>

#include <fstream>

#include "app/estado/nucleo/familia.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "data/preferencias/store.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/mensagem/midias/image_viewer.hpp"

using namespace zerezi;

namespace {

class Visualizador : public teste::EstadoTeste {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void TearDown() override {
    if (janela) gtk_widget_destroy(janela);
    teste::EstadoTeste::TearDown();
  }

  std::string png(const std::string& nome, int w, int h) {
    const std::string caminho = raiz_ + "/" + nome;
    GdkPixbuf* p = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, w, h);
    gdk_pixbuf_fill(p, 0x3366ccff);
    gdk_pixbuf_save(p, caminho.c_str(), "png", nullptr, nullptr);
    g_object_unref(p);
    return caminho;
  }

  void abrir(PedidoDaImagem pedido) {
    janela = abrirImagem(*estado, nullptr, std::move(pedido), [this] { ++fechamentos; janela = nullptr; });
    teste::girar(std::chrono::milliseconds(50));
  }

  void tecla(guint keyval) {
    GdkEvent* ev = gdk_event_new(GDK_KEY_PRESS);
    ev->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(janela)));
    ev->key.keyval = keyval;
    ev->key.send_event = TRUE;
    gtk_widget_event(janela, ev);
    gdk_event_free(ev);
  }

  bool mostrado(const char* nome) {
    GtkWidget* w = teste::achar(janela, nome);
    return w && gtk_widget_is_visible(w);
  }

  // The width of the picture page i shows, once decoded.
  int larguraDecodificada(int i) {
    const std::string nome = "imagem-lightbox-" + std::to_string(i);
    GtkWidget* img = nullptr;
    teste::esperarAte([&] { return (img = teste::achar(janela, nome)) != nullptr; });
    if (!img) return -1;
    GdkPixbuf* p = gtk_image_get_pixbuf(GTK_IMAGE(img));
    return p ? gdk_pixbuf_get_width(p) : -1;
  }

  GtkWidget* janela = nullptr;
  int fechamentos = 0;
};

TEST_F(Visualizador, SetasPaginamComLimitesEEscapeFecha) {
  PedidoDaImagem p;
  p.fontes = {png("a.png", 40, 30), png("b.png", 40, 30), png("c.png", 40, 30)};
  p.indice = 1;
  abrir(std::move(p));
  ASSERT_TRUE(janela);
  EXPECT_STREQ(gtk_widget_get_name(janela), "lightbox-imagem");
  EXPECT_EQ(teste::textoDe(teste::achar(janela, "contador-lightbox")), "2 de 3");

  struct Passo {
    guint tecla;
    int posicao;
    bool anterior, proxima;
  };
  const Passo passos[] = {
      {GDK_KEY_Right, 2, true, false},
      {GDK_KEY_Right, 2, true, false}, // the last page holds
      {GDK_KEY_Left, 1, true, true},
      {GDK_KEY_Left, 0, false, true},
      {GDK_KEY_Left, 0, false, true},
  };
  for (const auto& s : passos) {
    tecla(s.tecla);
    EXPECT_EQ(posicaoDoVisualizador(janela), s.posicao);
    EXPECT_EQ(teste::textoDe(teste::achar(janela, "contador-lightbox")), std::to_string(s.posicao + 1) + " de 3");
    EXPECT_EQ(gtk_widget_get_sensitive(teste::achar(janela, "imagem-anterior")), s.anterior);
    EXPECT_EQ(gtk_widget_get_sensitive(teste::achar(janela, "imagem-proxima")), s.proxima);
  }
  gtk_button_clicked(GTK_BUTTON(teste::achar(janela, "imagem-proxima")));
  EXPECT_EQ(posicaoDoVisualizador(janela), 1);

  tecla(GDK_KEY_Escape);
  EXPECT_EQ(fechamentos, 1);
  EXPECT_EQ(janela, nullptr);
}

TEST_F(Visualizador, UmaSoFonteSemContadorNemSetas) {
  PedidoDaImagem p;
  p.fontes = {png("a.png", 40, 30)};
  abrir(std::move(p));
  EXPECT_FALSE(mostrado("contador-lightbox"));
  EXPECT_EQ(teste::achar(janela, "imagem-anterior"), nullptr);
  tecla(GDK_KEY_Right);
  tecla(GDK_KEY_Left);
  EXPECT_EQ(posicaoDoVisualizador(janela), 0);
  EXPECT_TRUE(mostrado("baixar-imagem-lightbox"));
  EXPECT_TRUE(mostrado("copiar-imagem-lightbox"));
}

TEST_F(Visualizador, ZoomFicaEntreUmECincoEDecodificaNoTamanhoMostrado) {
  PedidoDaImagem p;
  p.fontes = {png("grande.png", 3000, 2000), png("b.png", 40, 30)};
  abrir(std::move(p));
  // Never the full picture: only as wide as the page (1000 less 2 x 36).
  const int simples = larguraDecodificada(0);
  EXPECT_GT(simples, 0);
  EXPECT_LE(simples, 928);

  struct Passo {
    guint tecla;
    double escala;
  };
  const Passo passos[] = {
      {GDK_KEY_minus, 1.0}, {GDK_KEY_plus, 1.25}, {GDK_KEY_KP_Add, 1.5625}, {GDK_KEY_0, 1.0},
  };
  for (const auto& s : passos) {
    tecla(s.tecla);
    EXPECT_DOUBLE_EQ(escalaDoVisualizador(janela), s.escala);
  }
  for (int i = 0; i < 10; ++i) gtk_button_clicked(GTK_BUTTON(teste::achar(janela, "aumentar-zoom")));
  EXPECT_DOUBLE_EQ(escalaDoVisualizador(janela), 5.0);
  // Five times the page is wider than the picture itself: decoded whole, then
  // drawn five times as wide as it stood at 1x.
  EXPECT_TRUE(teste::esperarAte([&] { return std::abs(larguraDecodificada(0) - 5 * simples) <= 5; }));

  // Moving drops the zoom.
  tecla(GDK_KEY_Right);
  EXPECT_DOUBLE_EQ(escalaDoVisualizador(janela), 1.0);
  tecla(GDK_KEY_Left);
  EXPECT_DOUBLE_EQ(escalaDoVisualizador(janela), 1.0);
  gtk_button_clicked(GTK_BUTTON(teste::achar(janela, "diminuir-zoom")));
  EXPECT_DOUBLE_EQ(escalaDoVisualizador(janela), 1.0);
}

TEST_F(Visualizador, ItemSensivelFicaDesfocadoEMesmoReveladoNaoSeBaixaNemCopia) {
  PedidoDaImagem p;
  p.fontes = {png("a.png", 400, 300), png("b.png", 400, 300)};
  p.sensiveis = std::vector<bool>{false, true};
  p.indice = 1;
  abrir(std::move(p));
  ASSERT_TRUE(teste::esperarAte([&] { return teste::achar(janela, "midia-desfocada-lightbox-1") != nullptr; }));
  EXPECT_EQ(teste::achar(janela, "imagem-lightbox-1"), nullptr);
  EXPECT_TRUE(mostrado("revelar-lightbox-1"));
  EXPECT_FALSE(mostrado("baixar-imagem-lightbox"));
  EXPECT_FALSE(mostrado("copiar-imagem-lightbox"));

  gtk_button_clicked(GTK_BUTTON(teste::achar(janela, "revelar-lightbox-1")));
  EXPECT_GT(larguraDecodificada(1), 20);
  EXPECT_FALSE(mostrado("revelar-lightbox-1"));
  EXPECT_FALSE(mostrado("baixar-imagem-lightbox"));
  EXPECT_FALSE(mostrado("copiar-imagem-lightbox"));

  tecla(GDK_KEY_Left);
  EXPECT_TRUE(mostrado("baixar-imagem-lightbox"));
  EXPECT_TRUE(mostrado("copiar-imagem-lightbox"));
}

TEST_F(Visualizador, ItemJaReveladoPeloCartaoAbreNitido) {
  PedidoDaImagem p;
  p.fontes = {png("a.png", 400, 300)};
  p.sensiveis = std::vector<bool>{true};
  p.reveladas = {0};
  abrir(std::move(p));
  EXPECT_GT(larguraDecodificada(0), 20);
  EXPECT_FALSE(mostrado("revelar-lightbox-0"));
}

TEST_F(Visualizador, TrocaDeContaDeixaSoOBotaoDeFechar) {
  PedidoDaImagem p;
  p.fontes = {png("a.png", 40, 30), png("b.png", 40, 30)};
  abrir(std::move(p));
  base::rodar(store->setContaLocal("outra@conta"));
  nucleo(*estado).notifyListeners();
  EXPECT_TRUE(visualizadorEncerrado(janela));
  for (const char* nome : {"baixar-imagem-lightbox", "imagem-proxima", "copiar-imagem-lightbox", "contador-lightbox"})
    EXPECT_EQ(teste::achar(janela, nome), nullptr) << nome;
  ASSERT_TRUE(teste::achar(janela, "fechar-lightbox"));
  tecla(GDK_KEY_Right); // nothing left to move
  gtk_button_clicked(GTK_BUTTON(teste::achar(janela, "fechar-lightbox")));
  EXPECT_EQ(fechamentos, 1);
}

TEST_F(Visualizador, ProgramaNaoEhEntregueAoDesktopEOMotivoAparece) {
  const std::string script = raiz_ + "/instalar.sh";
  std::ofstream(script) << "#!/bin/sh\necho oi\n";
  ::chmod(script.c_str(), 0755);
  PedidoDaImagem p;
  p.fontes = {""};
  p.arquivos = std::vector<std::string>{script};
  p.mimes = std::vector<std::string>{"application/x-sh"};
  abrir(std::move(p));
  ASSERT_TRUE(mostrado("abrir-arquivo-lightbox"));
  gtk_button_clicked(GTK_BUTTON(teste::achar(janela, "abrir-arquivo-lightbox")));
  GtkWidget* aviso = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] { return (aviso = teste::achar(janela, "aviso_texto")) != nullptr; }));
  EXPECT_FALSE(teste::textoDe(aviso).empty());
}

TEST_F(Visualizador, CopiarAlgoQueNaoEhImagemPoeAFonteComoTexto) {
  PedidoDaImagem p;
  p.fontes = {""};
  p.arquivos = std::vector<std::string>{"https://exemplo.com/relatorio.pdf"};
  p.mimes = std::vector<std::string>{"application/pdf"};
  p.origens = std::vector<std::string>{"ftp://exemplo.com"};
  abrir(std::move(p));
  EXPECT_FALSE(mostrado("origem-imagem-lightbox")); // only http(s) origins
  gtk_button_clicked(GTK_BUTTON(teste::achar(janela, "copiar-imagem-lightbox")));
  teste::girar(std::chrono::milliseconds(50));
  gchar* texto = gtk_clipboard_wait_for_text(gtk_widget_get_clipboard(janela, GDK_SELECTION_CLIPBOARD));
  ASSERT_TRUE(texto);
  EXPECT_STREQ(texto, "https://exemplo.com/relatorio.pdf");
  g_free(texto);
}

} // namespace
