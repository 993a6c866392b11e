// The in-app browser panel over its conversation's session: the tab strip
// follows the session, a tab shows that no engine is embedded here, and a
// second panel of the same conversation shows the same tabs.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>

#include "core/ferramentas/navegadores.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/navegador_painel/navegador_painel.hpp"

using namespace zerezi;

namespace {

struct PainelDoNavegador : ::testing::Test {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    janela = gtk_offscreen_window_new();
    painel = NavegadorPainel(conversa);
    gtk_container_add(GTK_CONTAINER(janela), painel);
    gtk_widget_show_all(janela);
  }
  void TearDown() override {
    gtk_widget_destroy(janela);
    Navegadores::instance().descartar(conversa);
  }
  std::vector<GtkWidget*> nomeados(GtkWidget* raiz, const char* nome) {
    return teste::todos(raiz, [nome](GtkWidget* x) { return g_strcmp0(gtk_widget_get_name(x), nome) == 0; });
  }
  void clicar(GtkWidget* b) { gtk_button_clicked(GTK_BUTTON(b)); }
  std::string erro() {
    GtkWidget* e = teste::achar(painel, "navegador-painel-erro");
    return e ? teste::textoDe(e) : "";
  }

  std::string conversa = "conversa-do-painel";
  GtkWidget* janela = nullptr;
  GtkWidget* painel = nullptr;
};

TEST_F(PainelDoNavegador, TabsFollowTheSessionUpToEight) {
  SessaoDeNavegador& s = Navegadores::instance().de(conversa);
  EXPECT_EQ(nomeados(painel, "navegador-painel-aba").size(), 1u);
  EXPECT_EQ(erro(), "O navegador embutido só existe no Windows.");
  for (const char* n : {"navegador-painel-voltar", "navegador-painel-avancar", "navegador-painel-recarregar"})
    EXPECT_FALSE(gtk_widget_is_sensitive(teste::achar(painel, n))) << n;

  for (int i = 0; i < 9; ++i) clicar(teste::achar(painel, "navegador-painel-nova-aba"));
  EXPECT_EQ(s.abas().size(), 8u) << "the ninth is refused";
  EXPECT_EQ(nomeados(painel, "navegador-painel-aba").size(), 8u);
  EXPECT_EQ(s.indiceAtivo(), 7u);
  EXPECT_EQ(erro(), "O navegador embutido só existe no Windows.") << "each new tab runs its start";

  clicar(nomeados(painel, "navegador-painel-selecionar")[2]);
  EXPECT_EQ(s.indiceAtivo(), 2u);
  clicar(nomeados(painel, "navegador-painel-fechar")[0]);
  EXPECT_EQ(s.abas().size(), 7u);
  EXPECT_EQ(s.indiceAtivo(), 1u);
  EXPECT_EQ(nomeados(painel, "navegador-painel-aba").size(), 7u);
  EXPECT_TRUE(teste::controlesMalNomeados(painel).empty());
}

TEST_F(PainelDoNavegador, TheAddressFieldIsTheActiveTabsAndRetryShowsTheMessageAgain) {
  SessaoDeNavegador& s = Navegadores::instance().de(conversa);
  GtkWidget* campo = teste::achar(painel, "navegador-painel-endereco");
  gtk_entry_set_text(GTK_ENTRY(campo), "exemplo.com");
  EXPECT_EQ(s.ativa().campoEndereco, "exemplo.com");
  s.criarAba();
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(campo)), "");
  s.selecionar(0);
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(campo)), "exemplo.com");

  s.abrirUrl("https://exemplo.com/");
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(campo)), "https://exemplo.com/");
  EXPECT_EQ(erro(), "O navegador embutido só existe no Windows.") << "no spinner that never ends";
  clicar(teste::achar(painel, "navegador-painel-tentar"));
  EXPECT_EQ(erro(), "O navegador embutido só existe no Windows.");

  // Another panel of the same conversation: the same tabs, kept when it goes.
  GtkWidget* outro = NavegadorPainel(conversa);
  g_object_ref_sink(outro);
  EXPECT_EQ(nomeados(outro, "navegador-painel-aba").size(), 2u);
  gtk_widget_destroy(outro);
  g_object_unref(outro);
  s.criarAba();
  EXPECT_EQ(nomeados(painel, "navegador-painel-aba").size(), 3u);
  EXPECT_TRUE(Navegadores::instance().tem(conversa));
}

} // namespace
