// The site-chat list page against the fake service: what a load shows, the
// cards, the embed code, the preview link, and the editor and channel flows
// that reload the page and the inbox.
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/estado/app_state.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "mensagens/canais/chat_do_site.hpp"
#include "mensagens/canais/chat_do_site_servico.hpp"
#include "mensagens/estado/mensagens_estado.hpp"
#include "mensagens/telas/equipe_da_caixa.hpp"
#include "tests/mensagens/canais/lista/apoio_lista.hpp"
#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/esconder_avisos.hpp"

namespace lista_de_chats_teste {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using teste::achar;
using teste::esperarAte;
using teste::textoDe;
using zerezi::t;

class ListaDeChatsTest : public teste::ListaDeChats {
protected:
  // The list route answers `corpo` with `status` from now on.
  void listaResponde(unsigned status, std::string corpo) {
    servico.responder("GET", "/zu/mensagens/site", fakes::RespostaDoServico{status, std::move(corpo)});
  }
  void semAvisos() {
    zerezi::esconderAvisos();
    esperarAte([&] { return !teste::mostraAviso(janela, t("Endereço da prévia inválido.")); });
  }
  // Where a request sits in the order the service received them.
  std::ptrdiff_t posicao(const std::string& metodo, const std::string& caminho, std::size_t aPartirDe) const {
    const auto& p = servico.pedidos();
    for (std::size_t i = aPartirDe; i < p.size(); ++i)
      if (p[i].metodo == metodo && p[i].caminho == caminho) return std::ptrdiff_t(i);
    return -1;
  }
};

TEST_F(ListaDeChatsTest, OnlyMapEntriesBecomeCardsAndNoneLeftShowsTheEmptyState) {
  auto fluxo = abrir();
  EXPECT_EQ(cartoes(), (std::vector<std::string>{"chat-site-w0123456789abcdef", "chat-site-wfedcba9876543210"}));
  EXPECT_FALSE(mostrado("chat-site-lista-vazia"));
  EXPECT_TRUE(mostrado("chat-site-acoes"));
  EXPECT_TRUE(teste::controlesMalNomeados(lista()).empty())
      << testing::PrintToString(teste::controlesMalNomeados(lista()));

  struct Caso {
    const char* corpo;
    std::vector<std::string> cartoes;
  };
  const Caso casos[] = {
      {R"({})", {}},
      {R"({"chats":"nenhum"})", {}},
      {R"({"chats":[1,"w1",null,[],true]})", {}},
      {R"({"chats":[{"id":"w2","nome":"B"},7,{"id":"w1","nome":"A"}]})", {"chat-site-w2", "chat-site-w1"}},
  };
  for (const Caso& c : casos) {
    listaResponde(200, c.corpo);
    atualizar();
    EXPECT_EQ(cartoes(), c.cartoes) << c.corpo;
    EXPECT_EQ(mostrado("chat-site-lista-vazia"), c.cartoes.empty()) << c.corpo;
    EXPECT_TRUE(mostrado("chat-site-criar")) << "a new chat is offered with or without chats: " << c.corpo;
    EXPECT_FALSE(mostrado("chat-site-lista-erro")) << c.corpo;
  }
}

TEST_F(ListaDeChatsTest, AFailedLoadShowsItsTextKeepsTheChatsAndALaterLoadClearsIt) {
  listaResponde(503, R"({"error":{"message":"Serviço em manutenção"}})");
  auto fluxo = abrir();
  EXPECT_TRUE(mostrado("chat-site-lista-explicacao"));
  EXPECT_TRUE(mostrado("chat-site-lista-erro"));
  EXPECT_EQ(textoEm("chat-site-lista-erro"), "Serviço em manutenção");
  EXPECT_FALSE(mostrado("chat-site-lista-vazia")) << "an error is no empty list";
  EXPECT_TRUE(cartoes().empty());

  listaResponde(200, json{{"chats", json::parse(teste::kDoisChats)}}.dump());
  atualizar();
  EXPECT_FALSE(mostrado("chat-site-lista-erro"));
  EXPECT_EQ(cartoes().size(), 2u);

  // A failure after a success keeps what was listed.
  listaResponde(500, R"({"error":{"message":"Tente mais tarde"}})");
  atualizar();
  EXPECT_EQ(textoEm("chat-site-lista-erro"), "Tente mais tarde");
  EXPECT_EQ(cartoes().size(), 2u);

  // F5 stands for pulling the list down.
  listaResponde(200, R"({"chats":[]})");
  const std::size_t antes = pedidosDe("GET", "/zu/mensagens/site").size();
  GdkEvent* tecla = gdk_event_new(GDK_KEY_PRESS);
  tecla->key.keyval = GDK_KEY_F5;
  tecla->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(janela)));
  gtk_widget_event(lista(), tecla);
  gdk_event_free(tecla);
  ASSERT_TRUE(esperarAte([&] { return pedidosDe("GET", "/zu/mensagens/site").size() > antes; }));
  ASSERT_TRUE(esperarCarga());
  EXPECT_TRUE(mostrado("chat-site-lista-vazia"));
}

TEST_F(ListaDeChatsTest, CardsShowNameSitesAndTheModeChipByTheRecord) {
  struct Caso {
    json registro;
    const char* modo;
    std::string sites;
  };
  const std::string semDominio = t("Sem domínio: só abre na prévia");
  const Caso casos[] = {
      {{{"modo", "automatico"}, {"dominios", {"a.example", "*.b.example"}}}, "IA responde", "a.example, *.b.example"},
      {{{"ativo", true}, {"modo", "sugerir"}}, "IA sugere", semDominio},
      {{{"ativo", true}, {"modo", "desligado"}, {"dominios", json::array()}}, "Só pessoas", semDominio},
      {{{"ativo", false}, {"modo", "automatico"}}, "Desligado", semDominio},
      {{{"ativo", "false"}, {"modo", "sugerir"}}, "IA sugere", semDominio},
      {{{"ativo", nullptr}}, "Só pessoas", semDominio},
      {{{"modo", 3}, {"dominios", "loja.example"}}, "Só pessoas", semDominio},
  };
  json chats = json::array();
  for (std::size_t i = 0; i < std::size(casos); ++i) {
    json r = casos[i].registro;
    r["id"] = "w" + std::to_string(i);
    r["nome"] = "Chat " + std::to_string(i);
    chats.push_back(std::move(r));
  }
  servico.chatsDoSiteNaConta() = chats;
  auto fluxo = abrir();
  ASSERT_EQ(cartoes().size(), std::size(casos));
  for (std::size_t i = 0; i < std::size(casos); ++i) {
    GtkWidget* cartao = achar(lista(), "chat-site-w" + std::to_string(i));
    ASSERT_NE(cartao, nullptr) << i;
    EXPECT_EQ(textoDe(achar(cartao, "chat-site-cartao-nome")), "Chat " + std::to_string(i));
    EXPECT_EQ(textoDe(achar(cartao, "chat-site-cartao-modo")), t(casos[i].modo)) << casos[i].registro.dump();
    EXPECT_EQ(textoDe(achar(cartao, "chat-site-cartao-dominios")), casos[i].sites) << casos[i].registro.dump();
    EXPECT_NE(achar(cartao, "chat-site-editar-w" + std::to_string(i)), nullptr);
  }
}

TEST_F(ListaDeChatsTest, CopyingPutsTheCodeOnTheClipboardAndSaysWhereToPasteIt) {
  auto fluxo = abrir();
  const std::string codigo = json::parse(teste::kDoisChats)[0]["codigo"];
  GtkWidget* cartao = achar(lista(), "chat-site-w0123456789abcdef");
  EXPECT_EQ(textoDe(achar(cartao, "chat-site-codigo-texto")), codigo) << "shown as the service sent it";
  clicar(cartao, "chat-site-copiar");
  EXPECT_TRUE(esperarAte([&] { return mostra(t("Código copiado. Cole antes do </body> do seu site.")); }));
  gchar* colado = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
  ASSERT_NE(colado, nullptr);
  EXPECT_EQ(colado, codigo);
  g_free(colado);
}

TEST_F(ListaDeChatsTest, ThePreviewOpensOnlyAnHttpsAddressWithAPlainHost) {
  struct Caso {
    const char* url;
    bool abre;
  };
  const Caso casos[] = {
      {"https://chat.zerezi.example/previa/w1", true},
      {"HTTPS://chat.zerezi.example/previa/w1?tema=escuro", true},
      {"http://chat.zerezi.example/previa/w1", false},
      {"file:///etc/passwd", false},
      {"zerezi://abrir/previa", false},
      {"javascript:alert(1)", false},
      {"https://chat.zerezi.example@evil.example/", false},
      {"https://@evil.example/", false},
      {"https:///sem-host", false},
      {"https://chat.zerezi.example/a b", false},
      {"", false},
  };
  json chats = json::array();
  for (std::size_t i = 0; i < std::size(casos); ++i)
    chats.push_back({{"id", "w" + std::to_string(i)}, {"nome", "P"}, {"previa_url", casos[i].url}});
  chats.push_back({{"id", "wsem"}, {"nome", "Sem prévia"}});
  servico.chatsDoSiteNaConta() = chats;
  auto fluxo = abrir();
  const std::string invalido = t("Endereço da prévia inválido.");
  auto abrirPrevia = [&](const std::string& id) {
    abertas.clear();
    clicar(lista(), "chat-site-abrir-previa-" + id);
  };
  for (std::size_t i = 0; i < std::size(casos); ++i) {
    abrirPrevia("w" + std::to_string(i));
    if (casos[i].abre) {
      EXPECT_TRUE(esperarAte([&] { return !abertas.empty(); })) << casos[i].url;
      EXPECT_EQ(abertas, std::vector<std::string>{casos[i].url});
      EXPECT_FALSE(mostra(invalido)) << casos[i].url;
    } else {
      EXPECT_TRUE(esperarAte([&] { return mostra(invalido); })) << casos[i].url;
      EXPECT_TRUE(abertas.empty()) << casos[i].url;
    }
    semAvisos();
  }
  abrirPrevia("wsem");
  EXPECT_TRUE(esperarAte([&] { return mostra(invalido); }));
  EXPECT_TRUE(abertas.empty());

  // A browser that does not open leaves the page as it is.
  semAvisos();
  abre = false;
  abrirPrevia("w0");
  ASSERT_TRUE(esperarAte([&] { return !abertas.empty(); }));
  teste::girar(100ms);
  EXPECT_FALSE(mostra(invalido));
}

TEST_F(ListaDeChatsTest, LeavingTheEditorWithoutSavingReloadsNothing) {
  auto fluxo = abrir();
  const std::size_t listas = pedidosDe("GET", "/zu/mensagens/site").size();
  const std::size_t caixa = recargasDaCaixa();
  GtkWidget* editar = achar(lista(), "chat-site-editar-w0123456789abcdef");
  gtk_button_clicked(GTK_BUTTON(editar));
  gtk_button_clicked(GTK_BUTTON(editar));
  ASSERT_TRUE(esperarAte([&] {
    GtkWidget* e = achar(janela, "chat-site-editor");
    return e && gtk_widget_get_mapped(e);
  }));
  teste::girar(50ms);
  EXPECT_EQ(pilha->quantidade(), 3u) << "a double click opens one editor over the list";
  pilha->desempilhar();
  ASSERT_TRUE(esperarAte([&] { return mostrado("chat-site-lista"); }));
  teste::girar(200ms);
  EXPECT_EQ(pedidosDe("GET", "/zu/mensagens/site").size(), listas);
  EXPECT_EQ(recargasDaCaixa(), caixa);
}

TEST_F(ListaDeChatsTest, SavingANewChatReloadsThePageFirstThenTheInbox) {
  auto fluxo = abrir();
  const std::size_t inicio = servico.pedidos().size();
  clicar(lista(), "chat-site-criar");
  GtkWidget* editor = nullptr;
  ASSERT_TRUE(esperarAte([&] { return (editor = achar(janela, "chat-site-editor")) && gtk_widget_get_mapped(editor); }));
  GtkWidget* nome = achar(editor, "chat-site-nome");
  ASSERT_NE(nome, nullptr);
  gtk_entry_set_text(GTK_ENTRY(GTK_IS_ENTRY(nome) ? nome : achar(nome, "chat-site-nome")), "Oficina");
  clicar(editor, "chat-site-salvar");
  ASSERT_TRUE(esperarAte([&] { return cartoes().size() == 3 && mostrado("chat-site-lista"); }, 15s));
  ASSERT_TRUE(esperarAte([&] { return posicao("GET", "/zu/mensagens/", inicio) >= 0; }));
  const auto criar = posicao("POST", "/zu/mensagens/site", inicio);
  const auto listar = posicao("GET", "/zu/mensagens/site", std::size_t(criar + 1));
  ASSERT_GE(criar, 0);
  ASSERT_GE(listar, 0);
  EXPECT_LT(listar, posicao("GET", "/zu/mensagens/", std::size_t(criar + 1))) << "the page reloads before the inbox";
  const json novo = servico.chatsDoSiteNaConta().back();
  EXPECT_EQ(textoDe(achar(achar(lista(), "chat-site-" + novo["id"].get<std::string>()), "chat-site-cartao-nome")),
            "Oficina");
}

TEST_F(ListaDeChatsTest, ACancelledMetaFlowLeavesTheInboxButTheHubAlwaysReloadsIt) {
  meta->consultasAteEscolher = 0;
  auto fluxo = abrir();
  const std::size_t caixa = recargasDaCaixa();
  GtkWidget* menu = GTK_WIDGET(gtk_menu_button_get_popover(GTK_MENU_BUTTON(achar(lista(), "chat-site-conectar"))));
  ASSERT_NE(menu, nullptr);
  EXPECT_STREQ(gtk_widget_get_name(menu), "chat-site-conectar-menu");
  clicar(lista(), "chat-site-conectar");
  EXPECT_TRUE(esperarAte([&] { return gtk_widget_get_visible(menu); })) << "the button opens its menu";
  clicar(menu, "chat-site-conectar-meta");
  EXPECT_TRUE(esperarAte([&] { return !gtk_widget_get_visible(menu); })) << "a choice closes it";
  GtkWidget* espera = dialogo("meta-esperando");
  ASSERT_NE(espera, nullptr);
  clicar(espera, "dialogo-botao-cancelar");
  ASSERT_TRUE(esperarAte([&] { return dialogoVisivel("meta-esperando") == nullptr; }));
  teste::girar(200ms);
  EXPECT_EQ(recargasDaCaixa(), caixa) << "nothing was connected";

  clicar(menu, "chat-site-conectar-outros");
  GtkWidget* hub = nullptr;
  ASSERT_TRUE(esperarAte([&] { return (hub = achar(janela, "pagina-habilidades")) && gtk_widget_get_mapped(hub); }));
  EXPECT_STREQ(gtk_stack_get_visible_child_name(GTK_STACK(achar(hub, "habilidades-abas"))), "conexao");
  EXPECT_EQ(recargasDaCaixa(), caixa) << "not before the hub is closed";
  pilha->desempilhar();
  EXPECT_TRUE(esperarAte([&] { return recargasDaCaixa() > caixa; }));
  EXPECT_TRUE(mostrado("chat-site-lista"));
}

TEST_F(ListaDeChatsTest, AnswersAfterThePageClosedChangeNothing) {
  servico.reterRespostas("GET", "/zu/mensagens/site");
  // The hub's tile opens the page.
  GtkWidget* tile = zerezi::ChatDoSiteCartao();
  gtk_box_pack_start(GTK_BOX(pagina), tile, FALSE, FALSE, 0);
  gtk_widget_show_all(pagina);
  gtk_button_clicked(GTK_BUTTON(tile));
  ASSERT_TRUE(esperarAte([&] { return servico.respostasRetidas() == 1; }));
  EXPECT_TRUE(mostrado("chat-site-lista-carregando")) << "only the spinner while loading";
  EXPECT_FALSE(mostrado("chat-site-lista"));
  pilha->desempilhar();
  EXPECT_EQ(lista(), nullptr);
  servico.soltarRespostas();
  teste::girar(200ms);
  EXPECT_EQ(lista(), nullptr);
}

TEST_F(ListaDeChatsTest, AnotherAccountTakesTheChatsOffUntilThePageLoadsAgain) {
  auto fluxo = abrir();
  ASSERT_EQ(cartoes().size(), 2u);
  trocarDeConta("u2");
  ASSERT_TRUE(esperarAte([&] { return cartoes().empty(); }));
  EXPECT_EQ(textoEm("chat-site-lista-erro"), t("Entre na sua conta Zerezi para usar Mensagens."));
  atualizar();
  EXPECT_EQ(cartoes().size(), 2u) << "a new load reads the account signed in now";
  EXPECT_FALSE(mostrado("chat-site-lista-erro"));
}

TEST_F(ListaDeChatsTest, AccountsAndTeamOpenThePageAndReloadTheInboxWhenItCloses) {
  GtkWidget* contas = zerezi::ContasEEquipe(&zerezi::nucleo(*estado));
  gtk_box_pack_start(GTK_BOX(pagina), contas, TRUE, TRUE, 0);
  gtk_widget_show_all(pagina);
  GtkWidget* botao = nullptr;
  ASSERT_TRUE(esperarAte([&] { return (botao = achar(contas, "mensagens-chat-do-site")) && gtk_widget_get_mapped(botao); }));
  gtk_button_clicked(GTK_BUTTON(botao));
  ASSERT_TRUE(esperarCarga());
  teste::girar(100ms);
  const std::size_t caixa = recargasDaCaixa();
  pilha->desempilhar();
  EXPECT_TRUE(esperarAte([&] { return recargasDaCaixa() > caixa; }));
}

TEST_F(ListaDeChatsTest, AnIdThatIsADotSegmentIsNeverSent) {
  servico.esquecerPedidos();
  for (const char* id : {"", ".", ".."}) {
    auto apagar = dispararFluxo(zerezi::ChatsDoSite::apagar(id));
    auto tirar = dispararFluxo(zerezi::ChatsDoSite::tirarLogo(id));
    auto salvar = disparar(zerezi::ChatsDoSite::salvar(std::string(id), json{{"nome", "X"}}));
    teste::girar(50ms);
    EXPECT_FALSE(apagar->valor.has_value()) << '"' << id << '"';
    EXPECT_FALSE(tirar->valor.has_value()) << '"' << id << '"';
    EXPECT_FALSE(salvar->valor.has_value()) << '"' << id << '"';
  }
  EXPECT_TRUE(servico.pedidos().empty());
}

TEST_F(ListaDeChatsTest, TheFakeKeepsTheLogoForAnImageReaderToCheck) {
  const std::string id = "w0123456789abcdef";
  const std::string png = teste::pngDeUmaCor(300, 200, 0x4F46E5FF, true);
  ASSERT_FALSE(png.empty());
  auto trocar = dispararFluxo(zerezi::ChatsDoSite::trocarLogo(id, png));
  ASSERT_TRUE(esperarAte([&] { return trocar->fim; }));
  const auto lida = servico.lerLogoDoChatDoSite(id);
  ASSERT_TRUE(lida.has_value()) << "python3-pil reads it";
  EXPECT_EQ(lida->formato, "PNG");
  EXPECT_EQ(lida->largura, 300);
  EXPECT_EQ(lida->altura, 200);
  EXPECT_EQ(servico.chatsDoSiteNaConta()[0].value("logo", false), true);

  auto tirar = dispararFluxo(zerezi::ChatsDoSite::tirarLogo(id));
  ASSERT_TRUE(esperarAte([&] { return tirar->fim; }));
  EXPECT_FALSE(servico.logoDoChatDoSite(id).has_value());
  EXPECT_EQ(servico.chatsDoSiteNaConta()[0].value("logo", true), false);
}

} // namespace
} // namespace lista_de_chats_teste
