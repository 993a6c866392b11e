#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>

#include <nlohmann/json.hpp>

#include "app/estado/familias/filas_do_estado.hpp"
#include "app/estado/familias/lista_de_conversas.hpp"
#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/nucleo/familia.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "core/area_trabalho/area_trabalho.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/message.hpp"
#include "tests/app/operacoes/apoio.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/chat/chat_page.hpp"
#include "ui/chat/painel/painel_de_chat.hpp"
#include "ui/moldura/lateral/barra_lateral.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
using nlohmann::json;
using teste::achar;

namespace {

struct Moldura : teste::ComServico {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    teste::ComServico::SetUp();
    esvaziarMosaico();
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  }
  void TearDown() override {
    gtk_widget_destroy(janela);
    if (GtkWidget* folha = teste::janelaChamada("painel-de-compartilhar")) gtk_widget_destroy(folha);
    teste::girar(20ms);
    esvaziarMosaico();
    teste::ComServico::TearDown();
  }
  static void esvaziarMosaico() {
    auto& a = AreaTrabalho::instance();
    while (!a.mosaico().empty()) a.fecharDoMosaico(a.mosaico().front());
    a.ajustarTetoDoMosaico(area_trabalho::kTetoMaximoDoMosaico);
  }

  PaginaDoChat* montar(int largura, int altura = 700) {
    gtk_window_set_default_size(GTK_WINDOW(janela), largura, altura);
    pagina = ChatPage(*estado);
    gtk_container_add(GTK_CONTAINER(janela), pagina);
    gtk_widget_show_all(janela);
    EXPECT_TRUE(teste::esperarAte([&] { return gtk_widget_get_allocated_width(janela) == largura; }));
    teste::girar(80ms);
    return PaginaDoChat::de(pagina);
  }
  void redimensionar(int largura, int altura) {
    gtk_window_resize(GTK_WINDOW(janela), largura, altura);
    EXPECT_TRUE(teste::esperarAte([&] {
      return gtk_widget_get_allocated_width(janela) == largura && gtk_widget_get_allocated_height(janela) == altura;
    }));
    teste::girar(80ms);
  }
  // A side-panel button drawn as the open one.
  static bool marcado(GtkWidget* botao) {
    return botao && gtk_style_context_has_class(gtk_widget_get_style_context(botao), "aberto");
  }
  bool visivel(const std::string& nome) {
    GtkWidget* w = achar(janela, nome);
    return w && gtk_widget_is_visible(w);
  }
  // A notice at the top of the window with this text.
  bool avisou(const std::string& texto) {
    return !teste::todos(janela, [&](GtkWidget* w) {
              return GTK_IS_LABEL(w) && teste::textoDe(w).find(texto) != std::string::npos;
            }).empty();
  }
  Conversation comMensagens(Conversation c, int n = 2) {
    for (int i = 0; i < n; ++i) {
      Message m(c.id() + "-m" + std::to_string(i), c.id(), i % 2 ? "assistant" : "user",
                {ContentPart::text("texto " + std::to_string(i))}, 1000 + i, 1000 + i);
      base::rodar(db->upsertMessage(m));
    }
    return c;
  }
  void abrir(const Conversation& c) {
    base::rodar(operacoesDaBiblioteca(*estado).openConversation(c.id()));
    teste::girar(30ms);
  }

  GtkWidget* janela = nullptr;
  GtkWidget* pagina = nullptr;
};

} // namespace

TEST_F(Moldura, TheHeaderCountsTheQueueAndOffersSharingOnlyWithMessages) {
  auto vazia = gravarConversa("Vazia", 1000);
  auto cheia = comMensagens(gravarConversa("Cheia", 2000));
  montar(1280);
  abrir(vazia);
  EXPECT_TRUE(visivel("menu-conversa-" + vazia.id()));
  EXPECT_FALSE(gtk_widget_get_visible(achar(janela, "menu-conversa-item-share"))) << "a conversation without messages";
  EXPECT_FALSE(visivel("contador-fila-prompts"));

  abrir(cheia);
  EXPECT_TRUE(gtk_widget_get_visible(achar(janela, "menu-conversa-item-share")));
  filasDoEstado(*estado).filaMaxima = 10;
  Message q("q", cheia.id(), "user", {ContentPart::text("depois")}, 5000, 5000);
  q.status = "queued";
  filasDoEstado(*estado).filas[cheia.id()] = {q, q, q};
  nucleo(*estado).notifyListeners();
  EXPECT_TRUE(visivel("contador-fila-prompts"));
  EXPECT_EQ(teste::textoDe(achar(janela, "contador-fila-prompts")), "3/10");

  // The top bar of a narrow window carries the same actions.
  redimensionar(800, 700);
  GtkWidget* topo = achar(janela, "barra-do-topo");
  ASSERT_TRUE(topo);
  EXPECT_TRUE(gtk_widget_is_ancestor(achar(janela, "contador-fila-prompts"), topo));
  EXPECT_TRUE(visivel("contador-fila-prompts"));
}

TEST_F(Moldura, SharingOpensTheSheetAndStoppingSaysWhatReallyHappened) {
  entrarNaConta();
  auto c = comMensagens(gravarRemota("Remota", "srv-5", 2));
  auto* p = montar(1280);
  abrir(c);
  servico.responder("POST", "/zu/conversations/srv-5/share",
                    responde(200, {{"url", "https://exemplo.test/s/1"}, {"exige_conta", true}}));
  base::rodar(p->_compartilhar());
  GtkWidget* folha = teste::janelaChamada("painel-de-compartilhar");
  ASSERT_TRUE(folha);
  EXPECT_EQ(teste::textoDe(achar(folha, "link-compartilhado")), "https://exemplo.test/s/1");
  EXPECT_TRUE(achar(folha, "acesso-com-conta"));

  servico.responder("DELETE", "/zu/conversations/srv-5/share", responde(200, json::object()));
  gtk_button_clicked(GTK_BUTTON(achar(folha, "parar-de-compartilhar")));
  EXPECT_TRUE(teste::esperarAte([] { return teste::janelaChamada("painel-de-compartilhar") == nullptr; }));
  EXPECT_TRUE(teste::esperarAte([&] { return avisou("Link derrubado."); }));
  EXPECT_EQ(servico.pedidos().back().metodo, "DELETE");

  // Signed out while the sheet was open: nothing was taken down, and the
  // notice says so.
  base::rodar(p->_compartilhar());
  folha = teste::janelaChamada("painel-de-compartilhar");
  ASSERT_TRUE(folha);
  provedoresEMotores(*estado).providers.clear();
  const auto pedidos = servico.pedidos().size();
  gtk_button_clicked(GTK_BUTTON(achar(folha, "parar-de-compartilhar")));
  EXPECT_TRUE(teste::esperarAte([&] { return avisou("Entre na sua conta para parar de compartilhar."); }));
  EXPECT_EQ(servico.pedidos().size(), pedidos);
}

TEST_F(Moldura, SharingAConversationThatNeverSyncedShowsWhy) {
  entrarNaConta();
  auto c = comMensagens(gravarConversa("Local", 1000));
  auto* p = montar(1280);
  abrir(c);
  servico.responder("GET", "/zu/link", responde(404, {{"error", {{"message", "sem vínculo"}}}}));
  base::rodar(p->_compartilhar());
  EXPECT_FALSE(teste::janelaChamada("painel-de-compartilhar"));
  EXPECT_TRUE(avisou("Esta conversa ainda não subiu para a sua conta."));
}

TEST_F(Moldura, DropsFillTheMosaicUpToItsCeilingAndTheHeaderMovesIntoTheMainCell) {
  std::vector<Conversation> cs;
  for (int i = 0; i < 5; ++i) cs.push_back(gravarConversa("C" + std::to_string(i), 1000 + i));
  auto* p = montar(1280, 700);
  abrir(cs[0]);
  ASSERT_EQ(AreaTrabalho::instance().tetoDoMosaico(), 3u);
  GtkWidget* cabecalho = achar(janela, "cabecalho-do-chat");

  p->pairarNoMosaico(cs[0].id());
  EXPECT_FALSE(visivel("dica-de-soltar")) << "the open conversation shows no hint";
  EXPECT_FALSE(p->soltarNoMosaico(cs[0].id()));
  EXPECT_FALSE(achar(janela, "celula-principal-do-mosaico"));
  p->pairarNoMosaico(cs[1].id());
  EXPECT_TRUE(visivel("dica-de-soltar"));
  p->pairarNoMosaico(std::nullopt);
  EXPECT_FALSE(visivel("dica-de-soltar"));

  for (int i = 1; i <= 3; ++i) EXPECT_TRUE(p->soltarNoMosaico(cs[i].id())) << i;
  EXPECT_FALSE(p->soltarNoMosaico(cs[4].id())) << "a fourth is refused";
  EXPECT_FALSE(p->soltarNoMosaico(cs[1].id())) << "already there";
  teste::girar(30ms);
  for (int i = 1; i <= 3; ++i) EXPECT_TRUE(visivel("mosaico-" + cs[i].id())) << i;
  ASSERT_TRUE(visivel("divisor-visivel-do-mosaico"));
  GtkWidget* principal = achar(janela, "celula-principal-do-mosaico");
  ASSERT_TRUE(principal);
  EXPECT_TRUE(gtk_widget_is_ancestor(cabecalho, principal));

  // Opening one of them in the main view takes its cell away; it stays listed.
  GtkWidget* painelDe3 = achar(janela, "mosaico-" + cs[3].id());
  abrir(cs[1]);
  EXPECT_EQ(p->celulasDoMosaico(), (std::vector<std::string>{cs[2].id(), cs[3].id()}));
  EXPECT_EQ(AreaTrabalho::instance().mosaico().size(), 3u);
  EXPECT_EQ(achar(janela, "mosaico-" + cs[3].id()), painelDe3) << "a panel keeps itself while cells move";
  EXPECT_FALSE(achar(janela, "mosaico-" + cs[1].id()));

  // A short window keeps only the first; a narrow chat area keeps none, and
  // widening again brings nothing back.
  redimensionar(1280, 500);
  EXPECT_EQ(AreaTrabalho::instance().mosaico(), (std::vector<std::string>{cs[1].id()}));
  EXPECT_TRUE(p->celulasDoMosaico().empty());
  EXPECT_FALSE(achar(janela, "celula-principal-do-mosaico"));
  EXPECT_FALSE(gtk_widget_is_ancestor(cabecalho, achar(janela, "alvo-do-mosaico")))
      << "without other cells the header spans the area above the drop target";
  abrir(cs[0]);
  EXPECT_EQ(p->celulasDoMosaico(), (std::vector<std::string>{cs[1].id()}));
  redimensionar(950, 700);
  EXPECT_TRUE(AreaTrabalho::instance().mosaico().empty());
  EXPECT_FALSE(p->soltarNoMosaico(cs[2].id())) << "a ceiling of 0 refuses every drop";
  redimensionar(1280, 700);
  EXPECT_TRUE(AreaTrabalho::instance().mosaico().empty());
}

TEST_F(Moldura, TheCompactPanelShowsItsConversationAndLeavesTheMosaicOnRequest) {
  auto aberta = comMensagens(gravarConversa("Aberta", 1000));
  auto vazia = gravarConversa("Vazia", 2000);
  auto codigo = gravarConversa("Código", 3000);
  codigo.codigo = true;
  base::rodar(db->upsertConversation(codigo));
  auto* p = montar(1280, 700);
  abrir(aberta);
  ASSERT_TRUE(p->soltarNoMosaico(vazia.id()));
  ASSERT_TRUE(p->soltarNoMosaico(codigo.id()));

  GtkWidget* painelVazio = achar(janela, "mosaico-" + vazia.id());
  ASSERT_TRUE(painelVazio);
  EXPECT_TRUE(teste::esperarAte([&] { return PainelDeChat::de(painelVazio)->conversa().has_value(); }));
  teste::girar(30ms);
  EXPECT_EQ(teste::textoDe(achar(painelVazio, "titulo-da-conversa")), "Vazia");
  EXPECT_TRUE(gtk_widget_is_visible(achar(painelVazio, "composicao-do-painel")));
  EXPECT_FALSE(teste::todos(painelVazio, [](GtkWidget* w) {
                 return GTK_IS_LABEL(w) && gtk_widget_is_visible(w) && teste::textoDe(w) == "Nenhuma mensagem ainda.";
               }).empty());

  // A code conversation without its folder asks for it and has no compose box.
  GtkWidget* painelCodigo = achar(janela, "mosaico-" + codigo.id());
  ASSERT_TRUE(painelCodigo);
  EXPECT_TRUE(teste::esperarAte([&] { return PainelDeChat::de(painelCodigo)->conversa().has_value(); }));
  EXPECT_TRUE(PainelDeChat::de(painelCodigo)->aguardandoLugar());
  EXPECT_FALSE(gtk_widget_is_visible(achar(painelCodigo, "composicao-do-painel")));
  EXPECT_TRUE(gtk_widget_is_visible(achar(painelCodigo, "abrir-no-principal")));

  // The summary side panel opens beside the messages and closes again.
  gtk_button_clicked(GTK_BUTTON(achar(painelVazio, "painel-resumo")));
  EXPECT_EQ(PainelDeChat::de(painelVazio)->painelAberto().value_or(""), "resumo");
  ASSERT_TRUE(achar(painelVazio, "resumo-painel"));
  EXPECT_TRUE(gtk_widget_is_visible(achar(painelVazio, "resumo-convite"))) << "no messages: only the invitation";
  EXPECT_TRUE(teste::esperarAte([&] { return marcado(achar(painelVazio, "painel-resumo")); }));
  gtk_button_clicked(GTK_BUTTON(achar(painelVazio, "painel-resumo")));
  EXPECT_FALSE(PainelDeChat::de(painelVazio)->painelAberto());
  EXPECT_FALSE(achar(painelVazio, "resumo-painel"));
  EXPECT_TRUE(teste::esperarAte([&] { return !marcado(achar(painelVazio, "painel-resumo")); }));

  // "Fechar painel" leaves the mosaic without opening the conversation.
  gtk_button_clicked(GTK_BUTTON(achar(painelVazio, "fechar-painel")));
  teste::girar(30ms);
  EXPECT_EQ(AreaTrabalho::instance().mosaico(), (std::vector<std::string>{codigo.id()}));
  EXPECT_FALSE(achar(janela, "mosaico-" + vazia.id()));
  EXPECT_EQ(nucleo(*estado).current->id(), aberta.id());

  // Its header's tap leaves the mosaic and opens it in the main view.
  PainelDeChat::de(achar(janela, "mosaico-" + codigo.id()))->abrirNoPrincipal();
  EXPECT_TRUE(
      teste::esperarAte([&] { return nucleo(*estado).current && nucleo(*estado).current->id() == codigo.id(); }));
  EXPECT_TRUE(AreaTrabalho::instance().mosaico().empty());
  EXPECT_FALSE(achar(janela, "mosaico-" + codigo.id()));
}

TEST_F(Moldura, ConversationRowsAreDragSourcesOfText) {
  auto c = gravarConversaComMensagem("Na lista", 1000);
  base::rodar(listaDeConversas(*estado).refreshConversations());
  montar(1280);
  GtkWidget* linha = nullptr;
  EXPECT_TRUE(teste::esperarAte([&] {
    return (linha = BarraLateral::linhaNaLista(achar(janela, "lista_de_conversas"), "conversa:" + c.id())) != nullptr;
  }));
  ASSERT_TRUE(linha);
  // The row has no window of its own: the drag starts on the handle inside it.
  GtkWidget* alca = achar(linha, "alca-da-conversa");
  ASSERT_TRUE(alca);
  GtkTargetList* alvos = gtk_drag_source_get_target_list(alca);
  ASSERT_TRUE(alvos);
  EXPECT_TRUE(gtk_target_list_find(alvos, gdk_atom_intern_static_string("UTF8_STRING"), nullptr));
  EXPECT_TRUE(gtk_widget_get_events(alca) & GDK_BUTTON_PRESS_MASK);
}
