// Where the library page is reached: the pages opened by id, the account
// menu's row, the chat panel's side; and a picture of the page.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "app/janela/navegador.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/biblioteca/apoio_da_biblioteca.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "textos/idioma.hpp"
#include "ui/ajustes/paginas_dos_ajustes.hpp"
#include "ui/biblioteca/biblioteca_page.hpp"
#include "ui/chat/painel/painel_de_chat.hpp"
#include "ui/moldura/lateral/painel_da_conta.hpp"
#include "ui/navegador/pilha_de_paginas.hpp"

using namespace zerezi;
using namespace std::chrono_literals;

namespace {

struct AlcanceDaBiblioteca : teste::ComBiblioteca {
  std::vector<std::string> malNomeados() { return teste::controlesMalNomeados(pagina); }
  GtkWidget* ate(const std::string& nome) {
    GtkWidget* r = nullptr;
    teste::esperarAte([&] { return (r = teste::achar(janela, nome)) != nullptr; });
    return r;
  }
};

TEST_F(AlcanceDaBiblioteca, TheAccountMenusRowOpensTheWholeLibrary) {
  instalarPaginaDaBiblioteca();
  ASSERT_TRUE(PaginasDosAjustes::tem("biblioteca"));
  auto c = conversa("Uma");
  mensagem(c, "user", {imagem("a.png")}, 10);
  auto navegador = std::make_unique<PilhaDePaginas>();
  Navegador::definirRaiz(navegador.get());
  GtkWidget* inicio = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(inicio), MenuDaConta(*estado), FALSE, FALSE, 0);
  navegador->empilhar(inicio);
  gtk_container_add(GTK_CONTAINER(sobreposicao), navegador->widget());
  gtk_widget_show_all(janela);
  gtk_button_clicked(GTK_BUTTON(ate("menu-da-conta-linha")));
  teste::girar(10ms);
  GtkWidget* linha = ate("menu-da-conta-biblioteca");
  ASSERT_NE(linha, nullptr) << "the row shows once the page is registered";
  gtk_button_clicked(GTK_BUTTON(linha));
  ASSERT_TRUE(teste::esperarAte([&] {
    GtkWidget* p = navegador->paginaAtual();
    return p && gtk_widget_get_name(p) == std::string("pagina-biblioteca");
  }));
  pagina = navegador->paginaAtual();
  ASSERT_TRUE(carregou());
  EXPECT_EQ(texto("biblioteca-escopo"), t("Todas as conversas"));
  EXPECT_EQ(nomes(), std::vector<std::string>{"a.png"});
  gtk_widget_destroy(navegador->widget());
  pagina = nullptr;
  Navegador::definirRaiz(nullptr);
}

TEST_F(AlcanceDaBiblioteca, TheChatPanelsSideShowsThisConversationsFilesOnly) {
  auto a = conversa("Esta");
  auto b = conversa("Outra");
  mensagem(a, "user", {imagem("daqui.png")}, 10);
  mensagem(b, "user", {imagem("dali.png")}, 20);
  PainelDeChat* p = PainelDeChat::criar({.estado = *estado, .conversaId = a.id(), .aoAvisos = {}});
  gtk_container_add(GTK_CONTAINER(sobreposicao), p->widget());
  gtk_widget_show_all(janela);
  p->alternarPainel("biblioteca");
  GtkWidget* lateral = ate("pagina-biblioteca");
  ASSERT_NE(lateral, nullptr);
  pagina = lateral;
  ASSERT_TRUE(carregou());
  EXPECT_EQ(nomes(), std::vector<std::string>{"daqui.png"});
  EXPECT_EQ(texto("biblioteca-escopo"), t("Arquivos desta conversa"));
  pagina = nullptr;
}

TEST_F(AlcanceDaBiblioteca, APictureOfThePageWithAFewEntries) {
  auto c = conversa("Viagem");
  mensagem(c, "user", {imagem("praia.png"), imagem("mapa.png")}, 30);
  mensagem(c, "assistant", {link("https://exemplo.test/roteiro.pdf", "roteiro.pdf")}, 20);
  abrir();
  gtk_window_resize(GTK_WINDOW(janela), 1100, 700);
  teste::girar(300ms);
  EXPECT_EQ(malNomeados(), std::vector<std::string>{});
  e().visualizacao = biblioteca_ui::VisualizacaoBiblioteca::lista;
  e().pedirRepintura();
  teste::esvaziar();
  EXPECT_EQ(malNomeados(), std::vector<std::string>{});
  e()._comecarSelecao(e().itens[0].id);
  teste::esvaziar();
  EXPECT_EQ(malNomeados(), std::vector<std::string>{});
  e()._encerrarSelecao();
  e().visualizacao = biblioteca_ui::VisualizacaoBiblioteca::grade;
  e().pedirRepintura();
  teste::esvaziar();
  const char* destino = std::getenv("ZEREZI_FOTO_BIBLIOTECA");
  if (!destino) GTEST_SKIP() << "set ZEREZI_FOTO_BIBLIOTECA to a PNG path to keep the picture";
  GdkWindow* gw = gtk_widget_get_window(janela);
  ASSERT_NE(gw, nullptr);
  GdkPixbuf* foto = gdk_pixbuf_get_from_window(gw, 0, 0, gdk_window_get_width(gw), gdk_window_get_height(gw));
  ASSERT_NE(foto, nullptr);
  EXPECT_TRUE(gdk_pixbuf_save(foto, destino, "png", nullptr, nullptr));
  g_object_unref(foto);
}

} // namespace
