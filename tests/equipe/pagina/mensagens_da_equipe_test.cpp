// Messages and the team: the header's team button, the team kinds of the
// new-conversation menu, a team room asked for, and the team links, for a
// person signed in on the stand-in team service and for nobody.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/bandeja/inicio_da_bandeja.hpp"
#include "app/estado/app_state.hpp"
#include "app/estado/familias/filas_do_estado.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/janela/navegador.hpp"
#include "base/tarefa.hpp"
#include "equipe/caixa_da_equipe.hpp"
#include "equipe/chat_compartilhado.hpp"
#include "equipe/equipe_api.hpp"
#include "equipe/equipe_estado.hpp"
#include "equipe/telas/salas_da_equipe.hpp"
#include "inicio/arranque_privado.hpp"
#include "mensagens/telas/mensagens_page.hpp"
#include "tests/comum/laco.hpp"
#include "tests/equipe/pagina/apoio_pagina.hpp"
#include "tests/fakes/equipes_na_conta.hpp"
#include "tests/mensagens/telas/apoio_telas.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/navegador/pilha_de_paginas.hpp"

namespace mensagens_da_equipe_teste {
namespace {

using nlohmann::json;

class MensagensDaEquipe : public teste::CaixaNaTela {
protected:
  std::string prefixoDaConta() const override { return "eq"; }
  std::pair<int, int> tamanhoDaJanela() const override { return {1100, 760}; }

  void prepararServico() override {
    equipes = std::make_unique<fakes::EquipesNaConta>(servico);
    equipes->conta("chave-ana", "u-ana", "Ana", "ana@x.com");
    equipes->conta("chave-bia", "u-bia", "Bia", "bia@x.com");
    teste_pagina::ligarAEquipe(conta, preferencia);
    zerezi::usarEstadoDasSalas(estado.get());
  }

  void antesDeFecharAJanela() override {
    zerezi::Navegador::definirRaiz(nullptr);
    for (const char* nome : {"equipe-novo-grupo", "equipe-nova-sala"})
      while (GtkWidget* d = teste::janelaChamada(nome)) gtk_widget_destroy(d);
  }

  void depoisDeFecharAJanela() override {
    zerezi::usarEstadoDasSalas(nullptr);
    zerezi::ganchosDaBandeja().abrirDestinoDoLink = {};
    pilha.reset();
    teste_pagina::desligarAEquipe();
  }

  // The Messages page in the window, after the team state loaded.
  GtkWidget* mostrarPagina(zerezi::OpcoesMensagensPage o = {}) {
    base::rodar(zerezi::EquipeEstado::instance().carregar());
    GtkWidget* p = zerezi::MensagensPage(*estado, std::move(o));
    // The root navigator of the window, whose overlay shows the notices.
    pilha = std::make_unique<zerezi::PilhaDePaginas>();
    gtk_container_add(GTK_CONTAINER(janela), pilha->widget());
    zerezi::Navegador::definirRaiz(pilha.get());
    pilha->empilhar(p);
    gtk_widget_show_all(janela);
    teste::esperarAte([&] { return gtk_widget_get_mapped(p); });
    return p;
  }
  std::string textoDoBotao() const {
    GtkWidget* b = w("mensagens-equipe");
    if (!b || !gtk_widget_is_visible(b)) return {};
    for (GtkWidget* l : teste::todos(b, [](GtkWidget* x) { return GTK_IS_LABEL(x); })) return teste::textoDe(l);
    return {};
  }
  // The name of the page on top of the root navigator.
  std::string noTopo() const {
    GtkWidget* p = pilha ? pilha->paginaAtual() : nullptr;
    return p ? gtk_widget_get_name(p) : "";
  }
  std::size_t pedidosDaEquipe() const {
    std::size_t n = 0;
    for (const auto& p : servico.pedidos()) n += p.caminho.starts_with("/zu/equipe");
    return n;
  }

  std::unique_ptr<fakes::EquipesNaConta> equipes;
  std::optional<std::string> preferencia;
  std::unique_ptr<zerezi::PilhaDePaginas> pilha;
};

TEST_F(MensagensDaEquipe, OBotaoDaEquipeMostraAEquipeAtivaEAbreAPaginaDela) {
  const std::string loja = equipes->criarEquipe("u-ana", "Loja");
  mostrarPagina();
  ASSERT_TRUE(teste::esperarAte([&] { return textoDoBotao() == "Loja"; })) << textoDoBotao();
  EXPECT_TRUE(teste::controlesMalNomeados(janela).empty())
      << testing::PrintToString(teste::controlesMalNomeados(janela));
  gtk_button_clicked(GTK_BUTTON(w("mensagens-equipe")));
  EXPECT_EQ(noTopo(), "equipe-page");
  pilha->desempilhar();

  // Without teams but with the feature visible, the button still leads to the page.
  for (const bool visivel : {true, false}) {
    SCOPED_TRACE(visivel);
    equipes->equipe(loja)["membros"] = json::array();
    equipes->visivel(visivel);
    base::rodar(zerezi::EquipeEstado::instance().carregar());
    EXPECT_TRUE(teste::esperarAte([&] { return textoDoBotao() == (visivel ? "Equipe" : ""); })) << textoDoBotao();
  }
}

TEST_F(MensagensDaEquipe, SemContaNadaDaEquipeAparecereNenhumPedidoSai) {
  equipes->criarEquipe("u-ana", "Loja");
  const std::string conversa = std::string(32, 'a');
  mostrarPagina();
  ASSERT_TRUE(teste::esperarAte([&] { return !textoDoBotao().empty(); }));
  conta.clear();
  nucleo(*estado).notifyListeners();
  const std::size_t antes = pedidosDaEquipe();
  EXPECT_TRUE(teste::esperarAte([&] { return textoDoBotao().empty(); }));
  zerezi::OpcoesMensagensPage o;
  o.equipeId = std::string(32, 'b');
  o.salaId = conversa;
  zerezi::abrirMensagens(*estado, o);
  o.salaId.clear();
  o.convite = "abcdefghijklmnopq";
  zerezi::abrirMensagens(*estado, o);
  teste::girar(std::chrono::milliseconds(300));
  EXPECT_EQ(pedidosDaEquipe(), antes);
  EXPECT_EQ(noTopo(), "mensagens-page");
  EXPECT_TRUE(textoDoBotao().empty());
}

TEST_F(MensagensDaEquipe, UmaSalaPedidaVemDoServicoOuARecusaViraAviso) {
  const std::string loja = equipes->criarEquipe("u-ana", "Loja");
  const std::string canal = std::string(32, 'c');
  equipes->salas(loja).push_back({{"id", canal}, {"tipo", "canal"}, {"nome", "geral"}, {"equipe_id", loja}});
  const std::string recusada = std::string(32, 'd');
  servico.responder(
      "GET", "/zu/equipe/sala/" + recusada,
      fakes::RespostaDoServico{403, R"({"error":{"type":"sem_permissao","message":"Sem acesso à sala."}})"});
  mostrarPagina();
  zerezi::OpcoesMensagensPage o;
  o.equipeId = loja;
  o.salaId = canal;
  zerezi::abrirMensagens(*estado, o);
  EXPECT_TRUE(teste::esperarAte([&] { return w("mensagens-sala-" + canal) != nullptr; }));
  EXPECT_EQ(preferencia, loja);

  // Not in the inbox and refused by the service: it is tried as a people room
  // and the refusal is told.
  auto fim = std::make_shared<bool>(false);
  auto correr = [](std::shared_ptr<bool> f, base::Tarefa<void> t) -> base::Tarefa<void> {
    co_await std::move(t);
    *f = true;
  };
  base::disparar(correr(fim, zerezi::abrirSalaDaEquipe(w("mensagens-page"), recusada, loja)), "abrir sala");
  EXPECT_TRUE(teste::esperarAte([&] { return avisou("Sem acesso à sala."); }));
  EXPECT_TRUE(*fim);
}

TEST_F(MensagensDaEquipe, UmaSalaDeIaAbreNoChatPelaConversaLocalOuAvisa) {
  const std::string loja = equipes->criarEquipe("u-ana", "Loja");
  mostrarPagina();
  const std::string comLocal = std::string(32, 'e');
  const std::string semLocal = std::string(32, 'f');
  zerezi::CaixaDaEquipe::instance().definirConversas(
      {zerezi::ConversaDaCaixa(json{{"id", comLocal}, {"tipo", "ia"}, {"equipe_id", loja}}),
       zerezi::ConversaDaCaixa(json{{"id", semLocal}, {"tipo", "ia"}, {"equipe_id", loja}})});
  zerezi::Conversation local("sala_" + comLocal, zerezi::sincronizacaoDaConta(*estado).contaDasConversas(), "p", "m",
                             "Campanha", 1, 1);
  base::rodar(db->upsertConversation(local));
  auto fim = std::make_shared<bool>(false);
  auto correr = [](std::shared_ptr<bool> f, base::Tarefa<void> t) -> base::Tarefa<void> {
    co_await std::move(t);
    *f = true;
  };
  // Without the shared-chat service no local conversation can be ensured.
  base::disparar(correr(fim, zerezi::abrirSalaDaEquipe(w("mensagens-page"), semLocal, loja)), "abrir sala");
  EXPECT_TRUE(teste::esperarAte([&] { return avisou("Não foi possível abrir a conversa compartilhada."); }));
  ASSERT_TRUE(teste::esperarAte([&] { return *fim; }));
  EXPECT_FALSE(nucleo(*estado).current);

  zerezi::filasDoEstado(*estado).ligarChatCompartilhado(zerezi::ChatCompartilhado::instance());
  *fim = false;
  base::disparar(correr(fim, zerezi::abrirSalaDaEquipe(w("mensagens-page"), comLocal, loja)), "abrir sala");
  ASSERT_TRUE(teste::esperarAte([&] { return *fim; }));
  ASSERT_TRUE(nucleo(*estado).current);
  EXPECT_EQ(nucleo(*estado).current->id(), "sala_" + comLocal);
  // Known from the inbox: the service was not asked.
  for (const auto& p : servico.pedidos()) EXPECT_FALSE(p.caminho.starts_with("/zu/equipe/sala/")) << p.caminho;
  zerezi::filasDoEstado(*estado).desligarChatCompartilhado();
}

TEST_F(MensagensDaEquipe, OLinkDaEquipeAbreMensagensParaAEquipeOuOConvite) {
  const std::string loja = equipes->criarEquipe("u-ana", "Loja");
  const std::string time = equipes->criarEquipe("u-ana", "Time");
  mostrarPagina();
  EXPECT_FALSE(zerezi::arranque::abrirLinkDaEquipe(*estado, "zerezi://avisos"));
  EXPECT_FALSE(zerezi::arranque::abrirLinkDaEquipe(*estado, "zerezi://equipe/nao-e-um-id"));
  ASSERT_TRUE(zerezi::arranque::abrirLinkDaEquipe(*estado, "zerezi://equipe/" + time));
  EXPECT_TRUE(teste::esperarAte([&] { return preferencia == time && textoDoBotao() == "Time"; }));
  EXPECT_EQ(noTopo(), "mensagens-page");

  // Through the tray's link hook, as a clicked notice arrives.
  zerezi::arranque::ligarEquipe(*estado);
  ASSERT_TRUE(zerezi::ganchosDaBandeja().abrirDestinoDoLink);
  EXPECT_TRUE(zerezi::ganchosDaBandeja().abrirDestinoDoLink("zerezi://equipe/convite/abcdefghijklmnopq"));
  EXPECT_TRUE(teste::esperarAte([&] { return noTopo() == "equipe-page"; }));
  // It loads, then asks about the invitation, which the service does not know.
  EXPECT_TRUE(teste::esperarAte([&] {
    for (const auto& p : servico.pedidos())
      if (p.caminho == "/zu/equipe/convite" && fakes::camposDaConsulta(p.consulta)["token"] == "abcdefghijklmnopq")
        return true;
    return false;
  }));
  (void)loja;
}

TEST_F(MensagensDaEquipe, ONovoMenuOfereceOQueAEquipePermite) {
  const std::string loja = equipes->criarEquipe("u-bia", "Loja", {{"permissoes", {{"cria_grupo", "admins"}}}});
  equipes->membro(loja, "u-ana");
  mostrarPagina();
  ASSERT_TRUE(teste::esperarAte([&] { return textoDoBotao() == "Loja"; }));
  GtkWidget* botao = w("mensagens-nova-conversa");
  GtkWidget* menu = teste::menuAbertoPor(botao, [&] { gtk_button_clicked(GTK_BUTTON(botao)); });
  ASSERT_NE(menu, nullptr);
  for (const char* chave : {"mensagens-nova-cliente", "mensagens-nova-direta", "mensagens-nova-ia"})
    EXPECT_NE(teste::achar(menu, chave), nullptr) << chave;
  for (const char* chave : {"mensagens-nova-grupo", "mensagens-nova-canal"})
    EXPECT_EQ(teste::achar(menu, chave), nullptr) << chave;
  GtkWidget* ia = teste::achar(menu, "mensagens-nova-ia");
  ASSERT_NE(ia, nullptr);
  gtk_menu_shell_activate_item(GTK_MENU_SHELL(menu), ia, TRUE);
  EXPECT_TRUE(teste::esperarAte([] { return teste::janelaChamada("equipe-nova-sala") != nullptr; }));
}

TEST_F(MensagensDaEquipe, ComMaisDeTresEquipesPerguntaAEquipeAntes) {
  std::vector<std::string> ids;
  for (const char* nome : {"A", "B", "C", "D"}) ids.push_back(equipes->criarEquipe("u-ana", nome));
  mostrarPagina();
  ASSERT_TRUE(teste::esperarAte([&] { return !textoDoBotao().empty(); }));
  GtkWidget* botao = w("mensagens-nova-conversa");
  GtkWidget* menu = teste::menuAbertoPor(botao, [&] { gtk_button_clicked(GTK_BUTTON(botao)); });
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(teste::achar(menu, "mensagens-nova-direta"), nullptr);
  GtkWidget* d = teste::achar(menu, "mensagens-nova-equipe-" + ids[3]);
  ASSERT_NE(d, nullptr);
  gtk_menu_shell_activate_item(GTK_MENU_SHELL(menu), d, TRUE);
  EXPECT_TRUE(teste::esperarAte([&] { return preferencia == ids[3]; }));
  // Then the kinds, for that team.
  GtkWidget* tipos = nullptr;
  EXPECT_TRUE(teste::esperarAte([&] {
    for (GList* l = gtk_menu_get_for_attach_widget(botao); l; l = l->next)
      if (gtk_widget_get_mapped(GTK_WIDGET(l->data)) && teste::achar(GTK_WIDGET(l->data), "mensagens-nova-direta"))
        tipos = GTK_WIDGET(l->data);
    return tipos != nullptr;
  }));
}

} // namespace
} // namespace mensagens_da_equipe_teste
