// The plan card under a plan-mode answer: what it offers and what its
// buttons do on the account.
#include <atk/atk.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <optional>
#include <string>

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
using zerezi::CartaoPlanoDoTurno;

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
    GtkWidget* c = CartaoPlanoDoTurno(*estado, m);
    if (c) {
      gtk_container_add(GTK_CONTAINER(janela), c);
      gtk_widget_show_all(janela);
    }
    return c;
  }
  // The editor's text, or none when the card is not editing.
  std::optional<std::string> emEdicao(GtkWidget* cartao) {
    GtkWidget* editor = achar(cartao, "editor-do-plano");
    if (!editor) return std::nullopt;
    GtkTextIter ini, fim;
    gtk_text_buffer_get_bounds(gtk_text_view_get_buffer(GTK_TEXT_VIEW(editor)), &ini, &fim);
    gchar* texto = gtk_text_iter_get_text(&ini, &fim);
    std::string r(texto);
    g_free(texto);
    return r;
  }
  void digitar(GtkWidget* cartao, const char* texto) {
    gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(achar(cartao, "editor-do-plano"))), texto, -1);
  }
  GtkWidget* janela = nullptr;
};

TEST_F(CartaoDoPlanoTeste, OnlyAnswersWithAPlanGetACard) {
  auto [c, r] = comRascunho();
  zerezi::Message semPlano(r.id(), c.id(), "assistant", {zerezi::ContentPart::text("oi")}, 1, 1);
  EXPECT_EQ(CartaoPlanoDoTurno(*estado, semPlano), nullptr);
  zerezi::Message pedido(r.id(), c.id(), "user", {}, 1, 1);
  zerezi::PlanoDaConversa::marcarPedidoDePlano(pedido.parts);
  EXPECT_EQ(CartaoPlanoDoTurno(*estado, pedido), nullptr);
}

TEST_F(CartaoDoPlanoTeste, ADraftWithoutItsSectionsCannotBeApproved) {
  auto [c, r] = comRascunho("1. só um passo");
  GtkWidget* cartao = mostrar(r);
  ASSERT_TRUE(cartao);
  EXPECT_EQ(textoDe(achar(cartao, "texto-do-plano")), "1. só um passo");
  EXPECT_EQ(textoDe(achar(cartao, "dica-do-plano")), "Inclua passos, arquivos e riscos no plano.");
  EXPECT_FALSE(gtk_widget_get_sensitive(achar(cartao, "aprovar-plano")));
  EXPECT_TRUE(gtk_widget_get_sensitive(achar(cartao, "editar-plano")));
}

// Only a draft offers actions; an asked-for or approved plan is shown as it is.
TEST_F(CartaoDoPlanoTeste, AnAskedForOrApprovedPlanHasNoButtons) {
  const std::pair<zerezi::PlanoDoTurno, const char*> casos[] = {
      {zerezi::PlanoDoTurno{"", "pedido"}, "Aguardando aprovação"},
      {zerezi::PlanoDoTurno{kPlano, "aprovado", "aparelho-1", teste::kAprovacao}, "Plano aprovado"},
  };
  for (const auto& [plano, estadoVisto] : casos) {
    SCOPED_TRACE(plano.estado);
    auto [c, r] = comRascunho();
    r.parts = {zerezi::ContentPart::metadado(plano.codificar(), "plano")};
    GtkWidget* cartao = CartaoPlanoDoTurno(*estado, r);
    ASSERT_TRUE(cartao);
    g_object_ref_sink(cartao);
    EXPECT_EQ(textoDe(achar(cartao, "estado-do-plano")), estadoVisto);
    for (const char* nome : {"aprovar-plano", "editar-plano", "salvar-plano", "cancelar-plano", "dica-do-plano"})
      EXPECT_EQ(achar(cartao, nome), nullptr) << nome;
    gtk_widget_destroy(cartao);
    g_object_unref(cartao);
  }
}

TEST_F(CartaoDoPlanoTeste, BlankSavesNothingAndCancelPutsTheStoredTextBack) {
  auto [c, r] = comRascunho();
  GtkWidget* cartao = mostrar(r);
  gtk_button_clicked(GTK_BUTTON(achar(cartao, "editar-plano")));
  GtkWidget* editor = achar(cartao, "editor-do-plano");
  ASSERT_TRUE(editor);
  EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(editor)), "Editar plano");
  digitar(cartao, "  \n\t ");
  gtk_button_clicked(GTK_BUTTON(achar(cartao, "salvar-plano")));
  teste::girar(50ms);
  EXPECT_TRUE(emEdicao(cartao)) << "still editing";
  for (const auto& p : servico.pedidos())
    EXPECT_FALSE(p.metodo == "PUT" && p.caminho.find("/plano/") != std::string::npos) << "nothing was saved";
  EXPECT_EQ(planoGuardado(c.id(), r.id())->texto, kPlano);

  digitar(cartao, "outra coisa");
  gtk_button_clicked(GTK_BUTTON(achar(cartao, "cancelar-plano")));
  EXPECT_FALSE(emEdicao(cartao));
  EXPECT_EQ(textoDe(achar(cartao, "texto-do-plano")), kPlano);
  gtk_button_clicked(GTK_BUTTON(achar(cartao, "editar-plano")));
  EXPECT_EQ(emEdicao(cartao), kPlano) << "the field holds the stored plan again";
}

// A new version of the message draws a new card: while the person edits,
// what they typed is what the new card's field holds.
TEST_F(CartaoDoPlanoTeste, ACardDrawnAgainWhileEditingKeepsWhatWasTyped) {
  auto [c, r] = comRascunho();
  GtkWidget* cartao = mostrar(r);
  gtk_button_clicked(GTK_BUTTON(achar(cartao, "editar-plano")));
  digitar(cartao, "meio digitado");
  gtk_widget_destroy(cartao);
  cartao = mostrar(r);
  EXPECT_EQ(emEdicao(cartao), "meio digitado");
  gtk_button_clicked(GTK_BUTTON(achar(cartao, "cancelar-plano")));
  gtk_widget_destroy(cartao);
  cartao = mostrar(r);
  EXPECT_EQ(achar(cartao, "editor-do-plano"), nullptr) << "cancelled: the next card shows the plan";
}

TEST_F(CartaoDoPlanoTeste, ASecondApprovalWhileTheFirstRunsDoesNothing) {
  auto [c, r] = comRascunho();
  provedor.responder("POST", "/v1/chat/completions", resposta({"Feito."}));
  aprovacao.atraso = 300ms;
  GtkWidget* cartao = mostrar(r);
  GtkWidget* aprovar = achar(cartao, "aprovar-plano");
  gtk_button_clicked(GTK_BUTTON(aprovar));
  aprovar = achar(cartao, "aprovar-plano");
  ASSERT_TRUE(aprovar);
  EXPECT_FALSE(gtk_widget_get_sensitive(aprovar)) << "busy: every button waits";
  EXPECT_FALSE(gtk_widget_get_sensitive(achar(cartao, "editar-plano")));
  gtk_button_clicked(GTK_BUTTON(aprovar));
  ASSERT_TRUE(teste::esperarAte([&] { return textoDe(achar(cartao, "estado-do-plano")) == "Plano aprovado"; }));
  EXPECT_EQ(pedidosQueTerminamEm("POST", "/aprovar").size(), 1u);
  ASSERT_TRUE(teste::esperarAte([&] { return linhas(c.id()).size() == 4 && !ocupada(c.id()); }));
}

TEST_F(CartaoDoPlanoTeste, ApprovingFromTheCardRecordsItAndStartsTheExecution) {
  auto [c, r] = comRascunho();
  provedor.responder("POST", "/v1/chat/completions", resposta({"Feito."}));
  GtkWidget* cartao = mostrar(r);
  ASSERT_TRUE(cartao);
  EXPECT_EQ(textoDe(achar(cartao, "estado-do-plano")), "Aguardando aprovação");
  EXPECT_EQ(achar(cartao, "dica-do-plano"), nullptr) << "the plan has its three sections";

  gtk_button_clicked(GTK_BUTTON(achar(cartao, "aprovar-plano")));
  ASSERT_TRUE(teste::esperarAte([&] { return textoDe(achar(cartao, "estado-do-plano")) == "Plano aprovado"; }));
  EXPECT_EQ(achar(cartao, "aprovar-plano"), nullptr);
  EXPECT_EQ(planoGuardado(c.id(), r.id())->estado, "aprovado");
  ASSERT_TRUE(teste::esperarAte([&] { return linhas(c.id()).size() == 4 && !ocupada(c.id()); }));
}

TEST_F(CartaoDoPlanoTeste, ARefusedEditKeepsEditingWithTheTypedTextAndSaysWhy) {
  auto [c, r] = comRascunho();
  GtkWidget* cartao = mostrar(r);
  gtk_button_clicked(GTK_BUTTON(achar(cartao, "editar-plano")));
  ASSERT_TRUE(emEdicao(cartao));
  digitar(cartao, "novo plano");
  motorDeTurnos(*estado)._sessaoDe(c.id()).gerando = true; // busy: the edit is refused
  gtk_button_clicked(GTK_BUTTON(achar(cartao, "salvar-plano")));
  ASSERT_TRUE(teste::esperarAte([&] {
    GtkWidget* s = achar(cartao, "salvar-plano");
    return s && gtk_widget_get_sensitive(s);
  }));
  motorDeTurnos(*estado)._sessaoDe(c.id()).gerando = false;
  EXPECT_EQ(emEdicao(cartao), "novo plano") << "still editing after the refusal, with the typed text";
  EXPECT_EQ(planoGuardado(c.id(), r.id())->texto, kPlano);

  // Saved once the conversation is idle: editing ends with the new draft.
  gtk_button_clicked(GTK_BUTTON(achar(cartao, "salvar-plano")));
  ASSERT_TRUE(teste::esperarAte([&] { return achar(cartao, "texto-do-plano") != nullptr; }));
  EXPECT_EQ(textoDe(achar(cartao, "texto-do-plano")), "novo plano");
  EXPECT_EQ(planoGuardado(c.id(), r.id())->texto, "novo plano");
}

} // namespace
