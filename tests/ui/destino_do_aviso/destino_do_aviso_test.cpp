// Notice links opened on a real page stack: each destination shows its
// screen, and a conversation of another account only says so.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <memory>
#include <string>

#include "app/bandeja/inicio_da_bandeja.hpp"
#include "app/estado/app_state.hpp"
#include "app/janela/pedido_de_aba_das_tarefas.hpp"
#include "app/links/destino_do_aviso.hpp"
#include "base/tarefa.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/servico_de_conta.hpp"
#include "tests/ui/vista/janela_com_pilha.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/creditos_page/creditos_page.hpp"
#include "ui/destino_do_aviso/abrir_destino_do_aviso.hpp"
#include "ui/navegador/pilha_de_paginas.hpp"

namespace {

using namespace teste;

struct DestinoNaTela : EstadoTeste, JanelaComPilha {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    EstadoTeste::SetUp();
    // Start-up registers the credits page the credits link opens.
    zerezi::instalarPaginaDeCreditos();
    abrirJanela();
    zerezi::pedidoDeAbaDasTarefas().definir(std::nullopt);
    adicionarProvedorDaConta(servico.endereco());
    entrarComo("u-ana", "Ana", "ana@exemplo.com");
  }
  void TearDown() override {
    fecharJanela();
    EstadoTeste::TearDown();
  }
  void abrir(const std::string& link) {
    auto d = zerezi::push::destinoDoLink(link);
    ASSERT_TRUE(d) << link;
    base::rodar(zerezi::abrirDestinoDoAviso(*estado, *pilha, *d));
    gtk_widget_show_all(janela);
  }
  std::string paginaDeCima() const {
    GtkWidget* p = pilha->paginaAtual();
    return p ? gtk_widget_get_name(p) : "";
  }

  fakes::ServicoDeConta servico;
};

TEST_F(DestinoNaTela, EachLinkOpensItsScreen) {
  struct Caso {
    std::string link;
    std::string pagina;
    std::optional<std::string> aba;
  };
  const Caso casos[] = {
      {"ZEREZI://Avisos", "inbox_page", std::nullopt},
      {"zerezi://creditos", "creditos_page", std::nullopt},
      {"zerezi://tarefas?aba=longa", "pagina-de-tarefas", "longa"},
      // A tab in upper case is no tab: the panel shows its first.
      {"zerezi://tarefas?aba=Longa", "pagina-de-tarefas", "agora"},
      {"zerezi://whatsapp/5511999887766", "mensagens-page", std::nullopt},
      {"zerezi://mensagens/whatsapp:123/5511999?acao=assumir", "mensagens-page", std::nullopt},
      {"zerezi://equipe/" + std::string(32, 'a'), "mensagens-page", std::nullopt},
      {"zerezi://atualizar", "pagina-da-atualizacao", std::nullopt},
  };
  // The update page comes through the tray's hooks, as start-up fills them.
  auto& g = zerezi::ganchosDaBandeja();
  g.criarPaginaDeAtualizacao = [] {
    GtkWidget* p = gtk_label_new("atualização");
    gtk_widget_set_name(p, "pagina-da-atualizacao");
    return p;
  };
  g.abrirTelaNoLayout = [this](const std::string&, GtkWidget* pagina) { pilha->empilhar(pagina); };
  for (const auto& c : casos) {
    zerezi::pedidoDeAbaDasTarefas().definir(std::nullopt);
    abrir(c.link);
    EXPECT_EQ(paginaDeCima(), c.pagina) << c.link;
    if (c.aba) {
      GtkWidget* aba = achar(pilha->paginaAtual(), "aba-" + *c.aba);
      ASSERT_TRUE(aba) << c.link;
      EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(aba))) << c.link;
    }
    while (pilha->quantidade() > 1) pilha->desempilhar();
    girar(std::chrono::milliseconds(20));
  }
  g.criarPaginaDeAtualizacao = nullptr;
  g.abrirTelaNoLayout = nullptr;
}

TEST_F(DestinoNaTela, AConversationLinkOpensTheConversationAndItsTab) {
  auto c = gravarConversaComMensagem("Pagamentos", 1000);
  pilha->empilhar(gtk_label_new("outra"));
  abrir("zerezi://conversa/" + c.id() + "?aba=longa");
  ASSERT_TRUE(estado->current);
  EXPECT_EQ(estado->current->id(), c.id());
  // Back to the first page, and the tasks asked for on the long tab (no
  // tasks panel is on screen here to take the request).
  EXPECT_EQ(pilha->quantidade(), 1u);
  EXPECT_EQ(zerezi::pedidoDeAbaDasTarefas().valor(), "longa");
}

TEST_F(DestinoNaTela, AConversationOfAnotherAccountOnlySaysSo) {
  servico.responderOutros([](const fakes::PedidoAoServico&) {
    return fakes::RespostaDoServico{404, R"({"error":{"message":"nao encontrada"}})"};
  });
  abrir("zerezi://conversa/3f2b8c1e-9a4d-4c7b-8e2f-1a2b3c4d5e6f?aba=longa");
  EXPECT_FALSE(estado->current);
  EXPECT_TRUE(esperarAte(
      [&] { return mostraAviso(pilha->widget(), "Entre na conta que recebeu este aviso para abrir a conversa."); }));
  EXPECT_EQ(zerezi::pedidoDeAbaDasTarefas().valor(), std::nullopt);
  EXPECT_EQ(pilha->quantidade(), 1u);
}

TEST_F(DestinoNaTela, TheRootOpenerRefusesWhatNamesNothing) {
  EXPECT_FALSE(zerezi::abrirLinkDoAvisoNaRaiz("zerezi://conversa/nao-e-uuid"));
  EXPECT_FALSE(zerezi::abrirLinkDoAvisoNaRaiz("https://avisos"));
  zerezi::Navegador::definirRaiz(nullptr);
  EXPECT_FALSE(zerezi::abrirLinkDoAvisoNaRaiz("zerezi://avisos"));
}

} // namespace
