// The recovery-address page against the fake account service: the mailed
// code, its confirmation, the change and the removal, and their failures.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <nlohmann/json.hpp>

#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "tests/ui/conta_extra/apoio.hpp"
#include "textos/idioma.hpp"
#include "ui/conta_extra/recuperacao_page.hpp"

using namespace zerezi;
using namespace std::chrono_literals;

namespace {

struct Recuperacao : teste::TelaDaConta {
  void abrir() {
    mostrar(RecuperacaoPage(*estado));
    ASSERT_TRUE(teste::esperarAte([&] { return !visivel("recuperacao-carregando"); }));
  }
  void digitar(const char* campo, const char* texto) { gtk_entry_set_text(GTK_ENTRY(w(campo)), texto); }
  void clicar(const char* nome) { gtk_button_clicked(GTK_BUTTON(w(nome))); }
  // Waits until the page is no longer busy after a click.
  bool esperarLivre() {
    return teste::esperarAte([&] { return gtk_widget_is_sensitive(w("recuperacao-mandar")); });
  }
  std::string corpoDoUltimo(const std::string& metodo) {
    for (auto it = servico.pedidos().rbegin(); it != servico.pedidos().rend(); ++it)
      if (it->metodo == metodo && it->caminho == "/zu/recuperacao") return it->corpo;
    return "";
  }
};

TEST_F(Recuperacao, SetsConfirmsChangesAndRemovesTheAddress) {
  entrar();
  abrir();
  EXPECT_TRUE(visivel("recuperacao-formulario"));
  EXPECT_FALSE(visivel("recuperacao-confirmada"));
  EXPECT_FALSE(visivel("recuperacao-codigo"));
  EXPECT_EQ(gtk_button_get_label(GTK_BUTTON(w("recuperacao-mandar"))), std::string(t("Mandar código")));

  digitar("recuperacao-email", "  reserva@exemplo.com ");
  clicar("recuperacao-mandar");
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("recuperacao-codigo"); }));
  EXPECT_EQ(nlohmann::json::parse(corpoDoUltimo("POST")), (nlohmann::json{{"email", "reserva@exemplo.com"}}));
  EXPECT_EQ(conta.recuperacao, "reserva@exemplo.com");
  EXPECT_EQ(texto("recuperacao-mensagem"), t("Mandamos um código de 6 dígitos para esse endereço."));
  EXPECT_EQ(gtk_button_get_label(GTK_BUTTON(w("recuperacao-mandar"))), std::string(t("Mandar outro código")));

  // A wrong code: the service's refusal, the state as it was, buttons back.
  digitar("recuperacao-codigo", "999999");
  clicar("recuperacao-confirmar");
  ASSERT_TRUE(teste::esperarAte([&] { return !texto("recuperacao-mensagem").empty(); }));
  ASSERT_TRUE(esperarLivre());
  EXPECT_EQ(texto("recuperacao-mensagem"), t("Não consegui agora. Tente de novo."));
  EXPECT_TRUE(visivel("recuperacao-codigo"));
  EXPECT_TRUE(gtk_widget_is_sensitive(w("recuperacao-confirmar")));
  EXPECT_FALSE(conta.recuperacaoConfirmada);

  digitar("recuperacao-codigo", " 123456 ");
  clicar("recuperacao-confirmar");
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("recuperacao-confirmada"); }));
  EXPECT_EQ(nlohmann::json::parse(corpoDoUltimo("POST")), (nlohmann::json{{"codigo", "123456"}}));
  EXPECT_EQ(texto("recuperacao-endereco"), "reserva@exemplo.com");
  EXPECT_FALSE(visivel("recuperacao-formulario"));
  EXPECT_FALSE(visivel("recuperacao-mensagem"));
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(w("recuperacao-codigo"))), "");

  // "Trocar" asks nothing of the service: the form comes back filled.
  const auto antes = servico.pedidos().size();
  clicar("recuperacao-trocar");
  EXPECT_TRUE(visivel("recuperacao-formulario"));
  EXPECT_FALSE(visivel("recuperacao-codigo"));
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(w("recuperacao-email"))), "reserva@exemplo.com");
  EXPECT_EQ(servico.pedidos().size(), antes);
}

TEST_F(Recuperacao, RemovingAsksFirstAndANoKeepsTheAddress) {
  entrar();
  conta.recuperacao = "reserva@exemplo.com";
  conta.recuperacaoConfirmada = true;
  abrir();
  ASSERT_TRUE(visivel("recuperacao-confirmada"));

  for (const char* resposta : {"dialogo-botao-cancelar", "dialogo-botao-tirar"}) {
    clicar("recuperacao-tirar");
    GtkWidget* dialogo = nullptr;
    ASSERT_TRUE(teste::esperarAte([&] { return (dialogo = teste::janelaChamada("dialogo-tirar-recuperacao")); }));
    gtk_button_clicked(GTK_BUTTON(teste::achar(dialogo, resposta)));
    teste::girar(50ms);
  }
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("recuperacao-formulario"); }));
  EXPECT_EQ(conta.pedidos("DELETE", "/zu/recuperacao"), 1) << "only the yes removes";
  EXPECT_TRUE(conta.recuperacao.empty());
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(w("recuperacao-email"))), "");
  EXPECT_FALSE(visivel("recuperacao-codigo"));
}

TEST_F(Recuperacao, AStoredUnconfirmedAddressWaitsForItsCodeWithoutShowingIt) {
  entrar();
  conta.recuperacao = "antiga@exemplo.com";
  abrir();
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(w("recuperacao-email"))), "");
  EXPECT_EQ(gtk_button_get_label(GTK_BUTTON(w("recuperacao-mandar"))), std::string(t("Mandar outro código")));
  EXPECT_TRUE(visivel("recuperacao-codigo"));
  EXPECT_TRUE(visivel("recuperacao-confirmar"));
  EXPECT_FALSE(visivel("recuperacao-confirmada"));

  // Blank fields make their buttons do nothing.
  const auto antes = servico.pedidos().size();
  digitar("recuperacao-email", "   ");
  clicar("recuperacao-mandar");
  digitar("recuperacao-codigo", " ");
  clicar("recuperacao-confirmar");
  teste::girar(50ms);
  EXPECT_EQ(servico.pedidos().size(), antes);
  EXPECT_FALSE(visivel("recuperacao-mensagem"));
}

TEST_F(Recuperacao, SignedOutShowsTheEmptyFormAndSendingFailsPlainly) {
  abrir();
  EXPECT_TRUE(visivel("recuperacao-formulario"));
  digitar("recuperacao-email", "reserva@exemplo.com");
  clicar("recuperacao-mandar");
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("recuperacao-mensagem"); }));
  EXPECT_EQ(texto("recuperacao-mensagem"), t("Não consegui agora. Tente de novo."));
  EXPECT_TRUE(gtk_widget_is_sensitive(w("recuperacao-mandar")));
  EXPECT_TRUE(servico.pedidos().empty());
}

TEST_F(Recuperacao, AFailedReadLeavesTheEmptyFormWithoutAMessage) {
  entrar();
  servico.responder("GET", "/zu/recuperacao", fakes::RespostaDoServico{.status = 500, .corpo = "{}"});
  abrir();
  EXPECT_TRUE(visivel("recuperacao-formulario"));
  EXPECT_FALSE(visivel("recuperacao-codigo"));
  EXPECT_FALSE(visivel("recuperacao-mensagem"));
}

TEST_F(Recuperacao, AnAnswerThatArrivesAfterThePageClosedIsDropped) {
  entrar();
  abrir();
  servico.responder("POST", "/zu/recuperacao", fakes::RespostaDoServico{.corpo = "{}", .atraso = 150ms});
  digitar("recuperacao-email", "reserva@exemplo.com");
  clicar("recuperacao-mandar");
  pilha->desempilhar();
  teste::girar(300ms);
  EXPECT_EQ(w("recuperacao_page"), nullptr);
}

TEST_F(Recuperacao, APageLeftOpenAcrossAChangeOfAccountSendsNothing) {
  entrar();
  std::string contaAtual = "ana";
  ContextoDaContaApi::definirLeitor([&] { return ContaEmUso{servico.endereco(), contaAtual, "conta-zerezi"}; });
  abrir();
  contaAtual = "bia";
  digitar("recuperacao-email", "reserva@exemplo.com");
  clicar("recuperacao-mandar");
  teste::girar(50ms);
  EXPECT_EQ(conta.pedidos("POST", "/zu/recuperacao"), 0);
  EXPECT_TRUE(conta.recuperacao.empty());
}

} // namespace
