// The yes a paired device's writing request needs from the person here: the
// request's text over the window, the refusal focused, only "Liberar" a yes.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>

#include "base/tarefa.hpp"
#include "tests/comum/laco.hpp"
#include "ui/perguntas/perguntas_dos_servicos.hpp"

namespace {

GtkWindow* dialogoAberto() {
  GtkWindow* achado = nullptr;
  GList* todas = gtk_window_list_toplevels();
  for (GList* l = todas; l; l = l->next)
    if (g_strcmp0(gtk_widget_get_name(GTK_WIDGET(l->data)), "dialogo_pedido_paralelo") == 0 &&
        gtk_widget_get_visible(GTK_WIDGET(l->data)))
      achado = GTK_WINDOW(l->data);
  g_list_free(todas);
  return achado;
}

struct PedidoParaleloNaTela : ::testing::Test {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    janela = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_widget_show(GTK_WIDGET(janela));
  }
  void TearDown() override { gtk_widget_destroy(GTK_WIDGET(janela)); }

  std::optional<bool> perguntar(const std::function<void(GtkWindow*)>& responder) {
    std::optional<bool> resposta;
    auto pergunta = [&]() -> base::Tarefa<void> {
      auto t = zerezi::perguntarPedidoParaleloNoDialogo(janela, "parallel.git.commit\n\nAdiciona novo");
      resposta = co_await std::move(t);
    };
    base::EscopoDeTarefas escopo;
    escopo.disparar(pergunta(), "pergunta");
    if (!teste::esperarAte([] { return dialogoAberto() != nullptr; })) return std::nullopt;
    responder(dialogoAberto());
    teste::esperarAte([&] { return resposta.has_value(); });
    return resposta;
  }

  GtkWindow* janela = nullptr;
};

void clicar(GtkWindow* dialogo, int resposta) {
  gtk_button_clicked(GTK_BUTTON(gtk_dialog_get_widget_for_response(GTK_DIALOG(dialogo), resposta)));
}

TEST_F(PedidoParaleloNaTela, ShowsTheRequestOverTheWindowAndOnlyTheYesButtonSaysYes) {
  EXPECT_EQ(perguntar([&](GtkWindow* d) {
              EXPECT_EQ(gtk_window_get_transient_for(d), janela);
              EXPECT_TRUE(gtk_window_get_modal(d));
              gchar* texto = nullptr;
              g_object_get(d, "secondary-text", &texto, nullptr);
              EXPECT_STREQ(texto, "parallel.git.commit\n\nAdiciona novo");
              g_free(texto);
              GtkWidget* recusa = gtk_dialog_get_widget_for_response(GTK_DIALOG(d), GTK_RESPONSE_CANCEL);
              EXPECT_EQ(gtk_window_get_focus(d), recusa) << "a stray Enter refuses";
              EXPECT_STREQ(gtk_widget_get_name(recusa), "pedido_paralelo_recusar");
              EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(recusa)), "Recusar");
              clicar(d, GTK_RESPONSE_ACCEPT);
            }),
            true);
  EXPECT_EQ(perguntar([](GtkWindow* d) { clicar(d, GTK_RESPONSE_CANCEL); }), false);
  EXPECT_EQ(perguntar([](GtkWindow* d) { gtk_widget_destroy(GTK_WIDGET(d)); }), false);
}

} // namespace
