#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>

#include "app/estado/nucleo/familia.hpp"
#include "base/fluxo.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/menus/janela_de_menus.hpp"
#include "ui/projeto_painel/menu_arquivo_desktop.hpp"

using namespace zerezi;
using namespace std::chrono_literals;

namespace {

struct MenuArquivo : teste::EstadoTeste {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  std::unique_ptr<teste::JanelaDeMenus> j;
  base::EscopoDeTarefas escopo;
  void SetUp() override {
    teste::EstadoTeste::SetUp();
    j = std::make_unique<teste::JanelaDeMenus>();
  }
  void TearDown() override {
    j.reset();
    teste::EstadoTeste::TearDown();
  }
};

base::Tarefa<void> marcar(base::Tarefa<void> t, bool* feito) {
  co_await std::move(t);
  *feito = true;
}

TEST_F(MenuArquivo, CopiarPoeOArquivoNaAreaDeTransferencia) {
  GtkClipboard* c = gtk_widget_get_clipboard(j->alvo, GDK_SELECTION_CLIPBOARD);
  gtk_clipboard_set_text(c, "antes", -1);
  bool feito = false;
  int perguntas = 0;
  escopo.disparar(marcar(menuArquivoDesktop(*estado, j->alvo, {30, 30}, "a b.pdf", [&] {
                           ++perguntas;
                           return std::string("/tmp/pasta/a b.pdf");
                         }),
                         &feito),
                  "menu");
  GtkWidget* m = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] { return (m = teste::menuDe(j->alvo)) != nullptr; }, 2000ms));
  auto itens = teste::filhosDe(m);
  ASSERT_EQ(itens.size(), 4u);
  EXPECT_EQ(perguntas, 0) << "the path is asked for only once something is chosen";
  gtk_menu_shell_activate_item(GTK_MENU_SHELL(m), itens[2], TRUE);
  ASSERT_TRUE(teste::esperarAte([&] { return feito; }, 2000ms));
  gchar* texto = gtk_clipboard_wait_for_text(c);
  EXPECT_STREQ(texto, "file:///tmp/pasta/a%20b.pdf");
  g_free(texto);
  EXPECT_EQ(perguntas, 1);
}

TEST_F(MenuArquivo, DispensadoNaoFazNada) {
  bool feito = false;
  int perguntas = 0;
  escopo.disparar(marcar(menuArquivoDesktop(*estado, j->alvo, {30, 30}, "a.pdf", [&] {
                           ++perguntas;
                           return std::string("/tmp/a.pdf");
                         }),
                         &feito),
                  "menu");
  GtkWidget* m = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] { return (m = teste::menuDe(j->alvo)) != nullptr; }, 2000ms));
  gtk_menu_shell_cancel(GTK_MENU_SHELL(m));
  ASSERT_TRUE(teste::esperarAte([&] { return feito; }, 2000ms));
  EXPECT_EQ(perguntas, 0);
}

} // namespace
