#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <optional>

#include "tests/comum/laco.hpp"
#include "motor/canal.hpp"
#include "motor/vista.hpp"
#include "plataforma/plugins.hpp"

namespace {

std::vector<std::string> argsVistos;
int entradas = 0;
motor::Aplicativo* aplicativo = nullptr;

void entradaDeTeste(motor::Aplicativo* app) {
  ++entradas;
  aplicativo = app;
  argsVistos = app->argumentos();
  GtkWidget* rotulo = gtk_label_new("x");
  gtk_widget_show(rotulo);
  gtk_container_add(GTK_CONTAINER(app->conteudo()), rotulo);
}

struct Vista : ::testing::Test {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    entradas = 0;
    aplicativo = nullptr;
    argsVistos.clear();
  }
  void TearDown() override {
    if (janela) gtk_widget_destroy(janela);
  }

  void criar(std::vector<std::string> args) {
    motor::Projeto p(entradaDeTeste);
    p.definirArgumentosDeEntrada(std::move(args));
    vista = motor::vista::criar(std::move(p));
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_widget_show(vista);
    gtk_container_add(GTK_CONTAINER(janela), vista);
  }

  GtkWidget* vista = nullptr;
  GtkWidget* janela = nullptr;
};

} // namespace

TEST_F(Vista, EntryRunsOnceAfterRealiseAndTheFirstFrameComesWhileHidden) {
  criar({"--a", "b c"});
  int quadros = 0;
  g_signal_connect(vista, "primeiro-quadro", G_CALLBACK(+[](GtkWidget*, gpointer d) { ++*static_cast<int*>(d); }),
                   &quadros);
  teste::girar(std::chrono::milliseconds(20));
  EXPECT_EQ(entradas, 0) << "the module must not run before the view is realised";

  gtk_widget_realize(vista);
  ASSERT_TRUE(teste::esperarAte([&] { return quadros == 1; }));
  EXPECT_EQ(entradas, 1);
  EXPECT_EQ(argsVistos, (std::vector<std::string>{"--a", "b c"}));
  EXPECT_FALSE(gtk_widget_get_mapped(janela));
  EXPECT_NE(gtk_bin_get_child(GTK_BIN(vista)), nullptr);

  // Showing and drawing later never repeats the signal nor the entry.
  gtk_widget_show(janela);
  ASSERT_TRUE(teste::esperarAte([&] { return gtk_widget_get_mapped(vista); }));
  teste::girar(std::chrono::milliseconds(50));
  EXPECT_EQ(quadros, 1);
  EXPECT_EQ(entradas, 1);
}

TEST_F(Vista, AfterFrameCallbacksRunOnceWhetherHiddenOrDrawn) {
  criar({});
  gtk_widget_realize(vista);
  ASSERT_TRUE(teste::esperarAte([&] { return motor::vista::primeiroQuadroFeito(vista); }));
  ASSERT_NE(aplicativo, nullptr);

  int oculto = 0;
  aplicativo->aposOProximoQuadro([&] { ++oculto; });
  aplicativo->aposOProximoQuadro([&] { ++oculto; });
  ASSERT_TRUE(teste::esperarAte([&] { return oculto == 2; }));

  gtk_widget_show(janela);
  ASSERT_TRUE(teste::esperarAte([&] { return gtk_widget_get_mapped(vista); }));
  int desenhado = 0;
  aplicativo->aposOProximoQuadro([&] { ++desenhado; });
  ASSERT_TRUE(teste::esperarAte([&] { return desenhado == 1; }));
  teste::girar(std::chrono::milliseconds(30));
  EXPECT_EQ(desenhado, 1);
  EXPECT_EQ(oculto, 2);
}

TEST_F(Vista, BackgroundColourAcceptsCssColours) {
  criar({});
  EXPECT_TRUE(motor::vista::definirCorDeFundo(vista, "#000000"));
  EXPECT_TRUE(motor::vista::definirCorDeFundo(vista, "rgba(0,0,0,0)"));
  EXPECT_FALSE(motor::vista::definirCorDeFundo(vista, "not a colour"));
}

TEST_F(Vista, PlatformPluginsRegisterInTheirOrderAndAnswerNotImplemented) {
  criar({});
  fl_register_plugins(vista);
  std::vector<std::string> esperado = {"reproducao_de_audio",  "destino_de_arquivos", "selecao_de_arquivos",
                                       "armazenamento_seguro", "avisos_locais",        "area_de_transferencia",
                                       "impressao",            "gravacao_de_audio",    "informacoes_da_tela",
                                       "icone_da_bandeja",     "abertura_de_urls",     "gerenciador_de_janelas"};
  EXPECT_EQ(motor::vista::plugins(vista), esperado);

  std::optional<motor::Resposta> r;
  motor::CanalDeMetodo c(motor::vista::mensageiroDoApp(vista), plataforma::canalDoPlugin("impressao"));
  c.invocar("imprimir", motor::Valor(), [&](motor::Resposta x) { r = x; });
  ASSERT_TRUE(teste::esperarAte([&] { return r.has_value(); }));
  EXPECT_EQ(r->tipo, motor::Resposta::Tipo::naoImplementado);
}
