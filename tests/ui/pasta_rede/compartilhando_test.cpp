// The share panel on screen: it starts a share, shows the code and keeps it
// current, and leaves sharing on or stops it.
#include "ui/pasta_rede/compartilhando.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <filesystem>

#include "app/janela/navegador.hpp"
#include "base/tarefa.hpp"
#include "core/pasta_rede/servidor_de_pasta.hpp"
#include "data/preferencias/store.hpp"
#include "tests/comum/laco.hpp"
#include "tests/comum/navegador_de_teste.hpp"
#include "tests/comum/store_no_app.hpp"
#include "tests/ui/vista/widgets.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
using teste::achar;
namespace fs = std::filesystem;

namespace {

struct PainelCompartilhando : ::testing::Test {
  // The application's services read the process's store for each test.
  teste::StoreNoApp uso_{zerezi::Store::instance()};

  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    Navegador::definirRaiz(&nav);
    char* t = g_dir_make_tmp("compartilhando-XXXXXX", nullptr);
    base_ = t;
    g_free(t);
    pasta = (base_ / "Meu Projeto").string();
    fs::create_directories(pasta);
    servidor().portaDeProcura = 0; // any free port: the panel does not care
  }
  void TearDown() override {
    if (GtkWidget* p = teste::janelaChamada("painel-compartilhando")) gtk_widget_destroy(p);
    teste::girar(20ms);
    servidor().desligar();
    Navegador::definirRaiz(nullptr);
    std::error_code ec;
    fs::remove_all(base_, ec);
  }
  static ServidorDePasta& servidor() { return ServidorDePasta::instance(); }
  GtkWidget* abrir(const std::string& qual) {
    escopo.disparar(compartilharPasta(qual), "compartilhar");
    GtkWidget* p = nullptr;
    teste::esperarAte([&] { return (p = teste::janelaChamada("painel-compartilhando")) != nullptr; });
    return p;
  }
  std::string codigoNaTela(GtkWidget* painel) {
    GtkWidget* c = achar(painel, "codigo-de-pareamento");
    return c ? gtk_label_get_text(GTK_LABEL(c)) : "";
  }
  teste::NavegadorDeTeste nav;
  base::EscopoDeTarefas escopo;
  fs::path base_;
  std::string pasta;
};

TEST_F(PainelCompartilhando, MostraOCodigoOAparelhoEAPortaECopiaOCodigo) {
  GtkWidget* painel = abrir(pasta);
  ASSERT_NE(painel, nullptr);
  ASSERT_TRUE(servidor().ligado());
  EXPECT_EQ(teste::textoDe(achar(painel, "compartilhando-titulo")), "Abrir esta pasta nos meus aparelhos");
  EXPECT_EQ(teste::textoDe(achar(painel, "compartilhando-pasta")), "Meu Projeto");
  EXPECT_EQ(codigoNaTela(painel), servidor().codigo());
  EXPECT_EQ(teste::textoDe(achar(painel, "compartilhando-aparelho")),
            std::string(g_get_host_name()) + " · porta " + std::to_string(servidor().porta()));
  EXPECT_NE(achar(painel, "compartilhando-nota"), nullptr);
  GtkWidget* copiar = achar(painel, "copiar-codigo");
  ASSERT_NE(copiar, nullptr);
  EXPECT_TRUE(gtk_widget_get_visible(copiar));
  gtk_button_clicked(GTK_BUTTON(copiar));
  gchar* copiado = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
  EXPECT_STREQ(copiado, servidor().codigo().c_str());
  g_free(copiado);

  // A renewed code shows at once.
  const std::string antes = servidor().codigo();
  servidor().ligar(pasta);
  EXPECT_NE(codigoNaTela(painel), antes);
  EXPECT_EQ(codigoNaTela(painel), servidor().codigo());

  // Closing leaves sharing on.
  gtk_button_clicked(GTK_BUTTON(achar(painel, "deixar-ligado")));
  EXPECT_TRUE(teste::esperarAte([] { return teste::janelaChamada("painel-compartilhando") == nullptr; }));
  EXPECT_TRUE(servidor().ligado());
}

TEST_F(PainelCompartilhando, CadaAberturaEhUmNovoCompartilhamentoEPararDesliga) {
  abrir(pasta);
  const int porta = servidor().porta();
  gtk_widget_destroy(teste::janelaChamada("painel-compartilhando"));
  teste::girar(20ms);
  EXPECT_TRUE(servidor().ligado());
  GtkWidget* painel = abrir(pasta);
  ASSERT_NE(painel, nullptr);
  EXPECT_NE(servidor().porta(), porta);
  EXPECT_EQ(codigoNaTela(painel), servidor().codigo());
  gtk_button_clicked(GTK_BUTTON(achar(painel, "parar-compartilhamento")));
  EXPECT_TRUE(teste::esperarAte([] { return teste::janelaChamada("painel-compartilhando") == nullptr; }));
  EXPECT_FALSE(servidor().ligado());
}

TEST_F(PainelCompartilhando, UmaPastaQueSumiuMostraOErroSemCopiar) {
  GtkWidget* painel = abrir(pasta + "/sumiu");
  ASSERT_NE(painel, nullptr);
  EXPECT_EQ(teste::textoDe(achar(painel, "compartilhando-erro")), "Essa pasta não existe mais aqui.");
  EXPECT_FALSE(gtk_widget_get_visible(achar(painel, "copiar-codigo")));
  EXPECT_EQ(achar(painel, "codigo-de-pareamento"), nullptr);
  EXPECT_FALSE(servidor().ligado());
}

} // namespace
