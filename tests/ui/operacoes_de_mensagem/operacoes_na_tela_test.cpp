// The message operations as the person reaches them: the thumbs, the
// reasons dialog, prose blocks, and the page's regenerate, edit and delete.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>

#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "data/registros/conversation.hpp"
#include "tests/app/operacoes_de_mensagem/apoio_operacoes.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/mensagem/message_view.hpp"
#include "ui/mensagem/operacoes/motivo_da_avaliacao.hpp"
#include "ui/mensagem/operacoes/operacoes_da_mensagem.hpp"

namespace {

using namespace std::chrono_literals;
using teste::achar;
using teste::janelaChamada;
using zerezi::Message;

class NaTela : public teste::OperacoesTeste {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    OperacoesTeste::SetUp();
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 700, 500);
    caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(janela), caixa);
    gtk_widget_show_all(janela);
  }
  void TearDown() override {
    for (const char* nome : {"dialogo-motivo-da-avaliacao", "dialogo-edicao-da-mensagem"})
      while (GtkWidget* d = janelaChamada(nome)) gtk_widget_destroy(d);
    gtk_widget_destroy(janela);
    teste::girar(10ms);
    OperacoesTeste::TearDown();
  }

  // The view of a loaded message, kept up to date with the open list.
  GtkWidget* vistaDe(const std::string& id) {
    entradas.message = &carregada(id);
    GtkWidget* v = zerezi::MessageView(*estado, entradas);
    gtk_box_pack_start(GTK_BOX(caixa), v, FALSE, FALSE, 0);
    teste::girar(5ms);
    return v;
  }
  void atualizar(GtkWidget* v, const std::string& id) {
    entradas.message = &carregada(id);
    zerezi::atualizarMessageView(v, entradas);
    teste::girar(5ms);
  }
  void clicar(GtkWidget* raiz, const std::string& nome) {
    GtkWidget* b = achar(raiz, nome);
    ASSERT_NE(b, nullptr) << nome;
    gtk_button_clicked(GTK_BUTTON(b));
  }
  std::string avaliacaoGuardada(const std::string& conversa, const std::string& id) {
    for (const auto& m : linhas(conversa))
      if (m.id() == id) return m.avaliacaoResposta() + "/" + m.motivoAvaliacaoResposta();
    return "?";
  }
  zerezi::PaginaDaOperacao pagina() {
    return {.tela = caixa, .seguir = [this] { ++seguiu; }};
  }

  GtkWidget* janela = nullptr;
  GtkWidget* caixa = nullptr;
  zerezi::EntradasDaMensagem entradas;
  int seguiu = 0;
};

TEST_F(NaTela, TheThumbsRateTheAnswerAndTheThumbDownAsksWhyFirst) {
  auto c = conversaCom({{"q1", "user", "Oi"}, {"a1", "assistant", "Olá"}});
  GtkWidget* v = vistaDe("a1");

  clicar(v, "gostei");
  ASSERT_TRUE(teste::esperarAte([&] { return avaliacaoGuardada(c.id(), "a1") == "up/"; }));
  atualizar(v, "a1");

  clicar(v, "nao-gostei");
  GtkWidget* d = janelaChamada("dialogo-motivo-da-avaliacao");
  ASSERT_NE(d, nullptr);
  std::vector<std::string> opcoes;
  for (const auto& [codigo, rotulo] : zerezi::motivosDaAvaliacao()) {
    GtkWidget* b = achar(d, codigo.empty() ? "motivo-sem-motivo" : "motivo-" + codigo);
    ASSERT_NE(b, nullptr) << codigo;
    opcoes.push_back(gtk_button_get_label(GTK_BUTTON(b)));
  }
  EXPECT_EQ(opcoes, (std::vector<std::string>{"Incorreta", "Não seguiu o pedido", "Travou ou repetiu",
                                              "Ferramentas falharam", "Confusa ou incompleta",
                                              "Ofensiva ou inadequada", "Enviar sem motivo"}));
  EXPECT_EQ(avaliacaoGuardada(c.id(), "a1"), "up/") << "nothing changes before a reason is chosen";
  clicar(d, "motivo-looped");
  ASSERT_TRUE(teste::esperarAte([&] { return avaliacaoGuardada(c.id(), "a1") == "down/looped"; }));
  EXPECT_EQ(janelaChamada("dialogo-motivo-da-avaliacao"), nullptr);
  atualizar(v, "a1");

  // The highlighted thumb again opens nothing and keeps the rating.
  clicar(v, "nao-gostei");
  EXPECT_EQ(janelaChamada("dialogo-motivo-da-avaliacao"), nullptr);

  // Closed without a choice: the rating is abandoned.
  clicar(v, "gostei");
  ASSERT_TRUE(teste::esperarAte([&] { return avaliacaoGuardada(c.id(), "a1") == "up/"; }));
  atualizar(v, "a1");
  clicar(v, "nao-gostei");
  d = janelaChamada("dialogo-motivo-da-avaliacao");
  ASSERT_NE(d, nullptr);
  gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_DELETE_EVENT);
  teste::girar(20ms);
  EXPECT_EQ(avaliacaoGuardada(c.id(), "a1"), "up/");

  // "Enviar sem motivo" rates down with no reason.
  clicar(v, "nao-gostei");
  clicar(janelaChamada("dialogo-motivo-da-avaliacao"), "motivo-sem-motivo");
  EXPECT_TRUE(teste::esperarAte([&] { return avaliacaoGuardada(c.id(), "a1") == "down/"; }));
}

TEST_F(NaTela, AnEditedProseBlockIsSavedIntoTheAnswer) {
  auto c = conversaCom({{"q1", "user", "Escreva"}, {"a1", "assistant", "Assim:\n\n```email\nOlá, time\n```"}});
  GtkWidget* v = vistaDe("a1");
  GtkWidget* bloco = achar(v, "bloco-texto-editavel");
  ASSERT_NE(bloco, nullptr);
  clicar(bloco, "editar-bloco-texto");
  GtkWidget* campo = achar(bloco, "campo-bloco-texto");
  ASSERT_NE(campo, nullptr);
  gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(campo)), "Oi, pessoal", -1);
  clicar(bloco, "salvar-bloco-texto");
  ASSERT_TRUE(teste::esperarAte([&] { return linhas(c.id())[1].text() == "Assim:\n\n```email\nOi, pessoal\n```"; }));
  EXPECT_EQ(carregada("a1").text(), "Assim:\n\n```email\nOi, pessoal\n```");
}

TEST_F(NaTela, ThePageRegeneratesAndDeletes) {
  auto c = conversaCom({{"q1", "user", "Oi"}, {"a1", "assistant", "Olá"}, {"q2", "user", "E aí?"}, {"a2", "assistant", "Tudo"}});
  provedor.responder("POST", "/v1/chat/completions", resposta({"Tudo certo"}));

  zerezi::operarMensagem(*estado, pagina(), carregada("a2"), "regenerate");
  EXPECT_EQ(seguiu, 1);
  ASSERT_TRUE(teste::esperarAte([&] {
    auto ms = linhas(c.id());
    return ms.size() == 4 && ms[3].text() == "Tudo certo" && !ocupada(c.id());
  }));

  zerezi::operarMensagem(*estado, pagina(), carregada("a1"), "delete");
  ASSERT_TRUE(teste::esperarAte([&] { return linhas(c.id()).size() == 3; }));
  EXPECT_EQ(linhas(c.id())[0].id(), "q1");
  EXPECT_EQ(linhas(c.id())[1].id(), "q2");
  EXPECT_FALSE(zerezi::ehOperacaoDaMensagem("citar"));
}

TEST_F(NaTela, EditAndResendGoesThroughItsDialog) {
  auto c = conversaCom({{"q1", "user", "Primeira"}, {"a1", "assistant", "Resposta"}});
  provedor.responder("POST", "/v1/chat/completions", resposta({"Outra resposta"}));

  // Cancelled: nothing changes.
  zerezi::operarMensagem(*estado, pagina(), carregada("q1"), "edit");
  GtkWidget* d = janelaChamada("dialogo-edicao-da-mensagem");
  ASSERT_NE(d, nullptr);
  gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_CANCEL);
  teste::girar(20ms);
  EXPECT_EQ(linhas(c.id()).size(), 2u);

  zerezi::operarMensagem(*estado, pagina(), carregada("q1"), "edit");
  d = janelaChamada("dialogo-edicao-da-mensagem");
  ASSERT_NE(d, nullptr);
  GtkWidget* campo = achar(d, "texto-da-edicao");
  GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(campo));
  GtkTextIter i, f;
  gtk_text_buffer_get_bounds(b, &i, &f);
  char* prefill = gtk_text_buffer_get_text(b, &i, &f, FALSE);
  EXPECT_STREQ(prefill, "Primeira");
  g_free(prefill);
  gtk_text_buffer_set_text(b, "   ", -1);
  EXPECT_FALSE(gtk_widget_get_sensitive(achar(d, "reenviar-edicao"))) << "a blank text cannot go";
  gtk_text_buffer_set_text(b, "Primeira, revista", -1);
  clicar(d, "reenviar-edicao");
  EXPECT_EQ(seguiu, 1);
  ASSERT_TRUE(teste::esperarAte([&] {
    auto ms = linhas(c.id());
    return ms.size() == 2 && ms[0].text() == "Primeira, revista" && ms[1].text() == "Outra resposta" &&
           !ocupada(c.id());
  }));
  EXPECT_EQ(janelaChamada("dialogo-edicao-da-mensagem"), nullptr);
}

TEST_F(NaTela, AnEditFinishedAfterTheOpenConversationChangedIsDropped) {
  auto c = conversaCom({{"q1", "user", "Primeira"}, {"a1", "assistant", "Resposta"}});
  zerezi::operarMensagem(*estado, pagina(), carregada("q1"), "edit");
  GtkWidget* d = janelaChamada("dialogo-edicao-da-mensagem");
  ASSERT_NE(d, nullptr);
  auto outra = abrir("Outra");
  ASSERT_EQ(nucleo(*estado).current->id(), outra.id());
  gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(achar(d, "texto-da-edicao"))), "Mudou", -1);
  clicar(d, "reenviar-edicao");
  teste::girar(50ms);
  EXPECT_EQ(resumo(c.id()), (std::vector<std::string>{"q1:user:Primeira", "a1:assistant:Resposta"}));
  EXPECT_TRUE(linhas(outra.id()).empty());
  EXPECT_EQ(seguiu, 0);
  EXPECT_TRUE(provedor.pedidos().empty());
}

} // namespace
