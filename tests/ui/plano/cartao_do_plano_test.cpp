// The plan card under a plan-mode answer: what it offers and what its
// buttons do on the account.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>

#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/plano_da_conversa.hpp"
#include "core/memoria_projeto/plano_do_turno.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "tests/app/plano/apoio_plano.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/mensagem/cartao_do_plano.hpp"

namespace {

using namespace std::chrono_literals;
using teste::achar;
using teste::kPlano;
using teste::textoDe;
using zerezi::CartaoDoPlano;

struct CartaoDoPlanoTeste : teste::PlanoTeste {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    PlanoTeste::SetUp();
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_widget_show_all(janela);
  }
  void TearDown() override {
    gtk_widget_destroy(janela);
    teste::girar(10ms);
    PlanoTeste::TearDown();
  }
  GtkWidget* mostrar(const zerezi::Message& m) {
    GtkWidget* c = CartaoDoPlano(*estado, m);
    if (c) {
      gtk_container_add(GTK_CONTAINER(janela), c);
      gtk_widget_show_all(janela);
    }
    return c;
  }
  GtkWidget* janela = nullptr;
};

TEST_F(CartaoDoPlanoTeste, OnlyAnswersWithAPlanGetACard) {
  auto [c, r] = comRascunho();
  zerezi::Message semPlano(r.id(), c.id(), "assistant", {zerezi::ContentPart::text("oi")}, 1, 1);
  EXPECT_EQ(CartaoDoPlano(*estado, semPlano), nullptr);
  zerezi::Message pedido(r.id(), c.id(), "user", {}, 1, 1);
  zerezi::PlanoDaConversa::marcarPedidoDePlano(pedido.parts);
  EXPECT_EQ(CartaoDoPlano(*estado, pedido), nullptr);
}

TEST_F(CartaoDoPlanoTeste, ADraftWithoutItsSectionsCannotBeApproved) {
  auto [c, r] = comRascunho("1. só um passo");
  GtkWidget* cartao = mostrar(r);
  ASSERT_TRUE(cartao);
  EXPECT_EQ(textoDe(achar(cartao, "texto-do-plano")), "1. só um passo");
  EXPECT_FALSE(gtk_widget_get_sensitive(achar(cartao, "aprovar-plano")));
  EXPECT_TRUE(gtk_widget_get_sensitive(achar(cartao, "editar-plano")));
}

TEST_F(CartaoDoPlanoTeste, ApprovingFromTheCardRecordsItAndStartsTheExecution) {
  auto [c, r] = comRascunho();
  provedor.responder("POST", "/v1/chat/completions", resposta({"Feito."}));
  GtkWidget* cartao = mostrar(r);
  ASSERT_TRUE(cartao);
  EXPECT_EQ(textoDe(achar(cartao, "estado-do-plano")), "Rascunho");

  gtk_button_clicked(GTK_BUTTON(achar(cartao, "aprovar-plano")));
  ASSERT_TRUE(teste::esperarAte([&] { return textoDe(achar(cartao, "estado-do-plano")) == "Aprovado"; }));
  EXPECT_EQ(achar(cartao, "aprovar-plano"), nullptr);
  EXPECT_EQ(planoGuardado(c.id(), r.id())->estado, "aprovado");
  ASSERT_TRUE(teste::esperarAte([&] { return linhas(c.id()).size() == 4 && !ocupada(c.id()); }));
}

TEST_F(CartaoDoPlanoTeste, ARefusedEditKeepsTheDraftShown) {
  auto [c, r] = comRascunho();
  GtkWidget* cartao = mostrar(r);
  gtk_button_clicked(GTK_BUTTON(achar(cartao, "editar-plano")));
  GtkWidget* editor = achar(cartao, "editor-do-plano");
  ASSERT_TRUE(editor);
  gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(editor)), "novo plano", -1);
  motorDeTurnos(*estado)._sessaoDe(c.id()).gerando = true; // busy: the edit is refused
  gtk_button_clicked(GTK_BUTTON(achar(cartao, "salvar-plano")));
  ASSERT_TRUE(teste::esperarAte([&] { return achar(cartao, "texto-do-plano") != nullptr; }));
  motorDeTurnos(*estado)._sessaoDe(c.id()).gerando = false;
  EXPECT_EQ(textoDe(achar(cartao, "texto-do-plano")), kPlano);
  EXPECT_EQ(planoGuardado(c.id(), r.id())->texto, kPlano);
}

} // namespace
