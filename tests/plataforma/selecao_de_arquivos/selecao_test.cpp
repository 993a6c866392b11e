// The native file chooser through its plug-in: without a portal GTK shows
// its own dialog, which the test answers.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "app/janela/selecao_de_arquivos.hpp"
#include "tests/comum/laco.hpp"
#include "tests/plataforma/plugins/vista_de_teste.hpp"

using namespace std::chrono_literals;

namespace {

GtkWidget* dialogoAberto() {
  GList* janelas = gtk_window_list_toplevels();
  GtkWidget* achado = nullptr;
  for (GList* l = janelas; l; l = l->next)
    if (GTK_IS_FILE_CHOOSER_DIALOG(l->data) && gtk_widget_get_visible(GTK_WIDGET(l->data))) achado = GTK_WIDGET(l->data);
  g_list_free(janelas);
  return achado;
}

base::Tarefa<void> escolher(zerezi::PedidoDeSelecao pedido, std::vector<std::string>* saida, bool* fim) {
  auto e = zerezi::SelecaoDeArquivos::instance().escolher(std::move(pedido));
  *saida = co_await std::move(e);
  *fim = true;
}

TEST(SelecaoDeArquivos, TheChosenFilesComeBackAndACancelGivesNone) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display";
  teste::VistaDeTeste vista(true);
  zerezi::SelecaoDeArquivos::instance().usarMensageiro(vista.mensageiroDoApp());
  char* r = g_dir_make_tmp("selecao-XXXXXX", nullptr);
  const std::string raiz = r;
  g_free(r);
  const std::string a = raiz + "/a.txt";
  std::ofstream(a) << "a";

  for (bool aceitar : {true, false}) {
    std::vector<std::string> escolhidos{"x"};
    bool fim = false;
    base::disparar(escolher(zerezi::PedidoDeSelecao{.titulo = "Anexar", .varios = true,
                                                    .grupos = {{"Arquivos", {}}}},
                            &escolhidos, &fim),
                   "escolher no teste");
    GtkWidget* dialogo = nullptr;
    ASSERT_TRUE(teste::esperarAte([&] { return (dialogo = dialogoAberto()) != nullptr; }));
    EXPECT_TRUE(gtk_file_chooser_get_select_multiple(GTK_FILE_CHOOSER(dialogo)));
    EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(dialogo)), vista.janela());
    if (aceitar) {
      ASSERT_TRUE(gtk_file_chooser_select_filename(GTK_FILE_CHOOSER(dialogo), a.c_str()));
      teste::girar(100ms);
    }
    gtk_dialog_response(GTK_DIALOG(dialogo), aceitar ? GTK_RESPONSE_ACCEPT : GTK_RESPONSE_CANCEL);
    ASSERT_TRUE(teste::esperarAte([&] { return fim; }));
    if (aceitar) EXPECT_EQ(escolhidos, std::vector<std::string>{a});
    else EXPECT_TRUE(escolhidos.empty());
  }
  std::filesystem::remove_all(raiz);
}

} // namespace
