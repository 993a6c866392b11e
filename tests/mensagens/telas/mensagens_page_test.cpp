// The inbox on screen: the rail's messages button and count, the Messages
// page over a real store, replies reaching the fake account service, the
// window opener, and a desktop notice whose click opens its conversation.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/bandeja/inicio_da_bandeja.hpp"
#include "app/desktop/abrir_janela_flutuante.hpp"
#include "app/desktop/notificacoes.hpp"
#include "app/estado/app_state.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/tarefa.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "equipe/caixa_da_equipe.hpp"
#include "equipe/equipe_estado.hpp"
#include "inicio/arranque_privado.hpp"
#include "mensagens/atendente/atendente_estado.hpp"
#include "mensagens/estado/avisos_de_mensagens.hpp"
#include "mensagens/estado/banco_mensagens.hpp"
#include "mensagens/estado/cripto_mensagens.hpp"
#include "mensagens/estado/mensagens_api.hpp"
#include "mensagens/estado/mensagens_estado.hpp"
#include "mensagens/estado/registros_mensagens.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/servico_de_conta.hpp"
#include "tests/fakes/servidor_de_avisos.hpp"
#include "tests/mensagens/telas/apoio_telas.hpp"
#include "tests/plataforma/plugins/vista_de_teste.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "textos/idioma.hpp"
#include "mensagens/telas/mensagens_page.hpp"
#include "mensagens/telas/conversa_mensagens.hpp"
#include "mensagens/telas/nova_conversa_dialogo.hpp"
#include "app/janela/navegador.hpp"
#include "data/preferencias/store.hpp"
#include "ui/trilho/zerezi_rail.hpp"

namespace mensagens_page_teste {
namespace {

using nlohmann::json;
using zerezi::t;

using teste::agora;

class PaginaDeMensagens : public teste::CaixaNaTela {
protected:
  std::pair<int, int> tamanhoDaJanela() const override { return {1100, 760}; }

  void depoisDeFecharAJanela() override {
    zerezi::abridorDeJanelaDeMensagens() = {};
    zerezi::EquipeEstado::instance().definirEquipes({});
    zerezi::CaixaDaEquipe::instance().definirConversas({});
    zerezi::Notificacoes::instance().aoTocar = nullptr;
    zerezi::ganchosDaBandeja().abrirDestinoDoLink = {};
  }

  void guardarConversa(const std::string& id, const std::string& nome, std::int64_t ultimoEm, std::int64_t naoLidas,
                       const std::string& previa, const std::string& contaId = "whatsapp:1") {
    zerezi::ConversaMsg c;
    c.contaId = contaId;
    c.id = id;
    c.ultimoEm = ultimoEm;
    c.ultimaEntradaEm = ultimoEm;
    c.naoLidas = naoLidas;
    c.nomePerfil = nome;
    c.previa = previa;
    base::rodar(banco()->gravarConversa(c));
  }

  // A customer's message as the queue delivers it.
  static json eventoDoCliente(const std::string& conversa, const std::string& id, const std::string& texto) {
    return {{"t", "msg"},   {"conta", "whatsapp:1"}, {"conversa", conversa}, {"id", id},
            {"ts", agora()}, {"minha", false},        {"texto", texto},       {"nome", "Ana Cliente"},
            {"origem", "webhook"}};
  }

  GtkWidget* mostrar(GtkWidget* w) {
    gtk_container_add(GTK_CONTAINER(janela), w);
    gtk_widget_show_all(janela);
    return w;
  }

  static std::string juntas(const std::vector<std::string>& v) {
    std::string r;
    for (const auto& x : v) r += x + " ";
    return r;
  }

  // Row names of the list, top to bottom.
  std::vector<std::string> linhas() const {
    std::vector<std::string> r;
    GtkWidget* lista = w("mensagens-lista");
    if (!lista) return r;
    GList* filhos = gtk_container_get_children(GTK_CONTAINER(lista));
    for (GList* l = filhos; l; l = l->next) r.emplace_back(gtk_widget_get_name(GTK_WIDGET(l->data)));
    g_list_free(filhos);
    return r;
  }

  // POST requests to the inbox service whose body carries `texto`.
  std::vector<fakes::PedidoAoServico> enviosCom(const std::string& texto) const {
    std::vector<fakes::PedidoAoServico> r;
    for (const auto& p : servico.pedidos())
      if (p.metodo == "POST" && p.caminho.starts_with("/zu/mensagens") && p.corpo.find(texto) != std::string::npos)
        r.push_back(p);
    return r;
  }

  // Opens the filter menu (again, when a grab made the popup fail) and finds an option in it.
  GtkWidget* opcaoDoFiltro(const std::string& nome) {
    GtkWidget* b = nullptr;
    teste::esperarAte([&] {
      if (!teste::acharNasJanelas("mensagens-filtro-menu")) gtk_button_clicked(GTK_BUTTON(w("mensagens-filtro")));
      return teste::esperarAte([&] { return (b = teste::acharNasJanelas(nome)) != nullptr; }, std::chrono::seconds(3));
    }, std::chrono::seconds(15));
    return b;
  }

  // The composer's field (a text view).
  void escrever(const std::string& texto) {
    gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(w("mensagens-campo"))), texto.c_str(), -1);
  }
  std::string campo() const { return teste::textoDe(w("mensagens-campo")); }
  // A top notice with some text is on screen.
  bool temAviso() const {
    return !teste::todos(janela, [](GtkWidget* x) {
              return g_strcmp0(gtk_widget_get_name(x), "aviso_texto") == 0 && !teste::textoDe(x).empty() &&
                     gtk_widget_is_visible(x);
            }).empty();
  }

  void digitarEEnviar(const std::string& texto) {
    // A reply is stamped now, so it sorts after what arrived while the test waited.
    if (caixa) caixa->agora = agora();
    escrever(texto);
    teste::esperarAte([&] { return w("mensagens-enviar") != nullptr; });
    gtk_button_clicked(GTK_BUTTON(w("mensagens-enviar")));
  }
};

TEST_F(PaginaDeMensagens, TheRailShowsTheMessagesButtonOnlyWithSomethingToShowAndCountsUnread) {
  caixa->contas = "[]";
  base::rodar(mensagens().carregar());
  int abertas = 0;
  zerezi::CamposDoTrilho campos;
  campos.aoMensagens = [&] { ++abertas; };
  mostrar(zerezi::ZereziRail::criar(*estado, campos)->widget());
  ASSERT_TRUE(w("trilho-mensagens"));
  EXPECT_FALSE(visivel("trilho-mensagens")) << "no inbox account, no team";

  // Teams alone bring the button.
  zerezi::EquipeEstado::instance().definirEquipes({{"e1", "Equipe"}});
  EXPECT_TRUE(teste::esperarAte([&] { return visivel("trilho-mensagens"); }));
  zerezi::EquipeEstado::instance().definirEquipes({});
  EXPECT_TRUE(teste::esperarAte([&] { return !visivel("trilho-mensagens"); }));

  // An inbox account does too, with no count while nothing is unread.
  caixa->contas = json::array({{{"id", "whatsapp:1"}, {"canal", "whatsapp"}, {"papel", "dono"}}}).dump();
  base::rodar(mensagens().carregar());
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("trilho-mensagens"); }));
  EXPECT_FALSE(visivel("trilho-mensagens-selo"));
  gtk_button_clicked(GTK_BUTTON(w("trilho-mensagens")));
  EXPECT_EQ(abertas, 1);

  // Unread conversations raise the count once counted (after a batch or a
  // reload); the team inbox's unread ones add to it.
  guardarConversa("c1", "Ana", agora() - 60, 1, "oi");
  guardarConversa("c2", "Bia", agora() - 30, 1, "olá");
  base::rodar(mensagens().carregar());
  ASSERT_EQ(mensagens().naoLidas(), 2);
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("trilho-mensagens-selo"); }));
  EXPECT_EQ(teste::textoDe(w("trilho-mensagens-selo")), "2");
  struct Caso {
    std::int64_t daEquipe;
    const char* rotulo;
  } casos[] = {{95, "97"}, {97, "99"}, {98, "99+"}, {500, "99+"}};
  for (const auto& c : casos) {
    zerezi::CaixaDaEquipe::instance().definirConversas({zerezi::ConversaDaCaixa(json{{"id", "t1"}, {"nao_lidas", c.daEquipe}})});
    EXPECT_TRUE(teste::esperarAte([&] { return teste::textoDe(w("trilho-mensagens-selo")) == c.rotulo; }))
        << c.daEquipe << " reads " << teste::textoDe(w("trilho-mensagens-selo"));
  }
  EXPECT_TRUE(teste::controlesMalNomeados(janela).empty());
}

TEST_F(PaginaDeMensagens, ThePageListsTheStoredConversationsNewestFirstAndEndsWithTheSession) {
  const auto t0 = agora() - 3600;
  guardarConversa("c-velha", "Bruno", t0, 0, "até amanhã");
  guardarConversa("c-nova", "Carla", t0 + 600, 3, "preço do frete?");
  guardarConversa("c-meio", "Davi", t0 + 300, 1, "ok");
  mostrar(zerezi::MensagensPage(*estado));
  const std::vector<std::string> esperadas = {"mensagens-conversa-whatsapp:1-c-nova", "mensagens-conversa-whatsapp:1-c-meio",
                                              "mensagens-conversa-whatsapp:1-c-velha"};
  ASSERT_TRUE(teste::esperarAte([&] { return linhas() == esperadas; })) << linhas().size();
  GtkWidget* nova = w(esperadas[0]);
  EXPECT_EQ(teste::textoDe(teste::achar(nova, "mensagens-linha-titulo")), "Carla");
  EXPECT_EQ(teste::textoDe(teste::achar(nova, "mensagens-linha-previa")), "preço do frete?");
  EXPECT_EQ(teste::textoDe(teste::achar(nova, "mensagens-nao-lidas-c-nova")), "3");
  EXPECT_FALSE(teste::achar(w(esperadas[2]), "mensagens-nao-lidas-c-velha")) << "no counter without unread";
  EXPECT_TRUE(teste::achar(nova, "mensagens-origem-canal:whatsapp:1|c-nova"));
  // Unread: the time in green and the name in bold; read ones in neither.
  auto temClasse = [](GtkWidget* x, const char* c) {
    return x && gtk_style_context_has_class(gtk_widget_get_style_context(x), c);
  };
  EXPECT_TRUE(temClasse(teste::achar(nova, "mensagens-linha-hora"), "mcx-verde"));
  EXPECT_TRUE(temClasse(teste::achar(nova, "mensagens-linha-titulo"), "mcx-forte"));
  EXPECT_FALSE(temClasse(teste::achar(w(esperadas[2]), "mensagens-linha-hora"), "mcx-verde"));
  EXPECT_FALSE(temClasse(teste::achar(w(esperadas[2]), "mensagens-linha-titulo"), "mcx-forte"));
  EXPECT_FALSE(teste::textoDe(teste::achar(nova, "mensagens-linha-hora")).empty());
  EXPECT_TRUE(teste::achar(nova, "avatar-da-conversa"));

  // A new customer message moves its conversation to the top.
  base::rodar(mensagens().aplicar(eventoDoCliente("c-velha", "m9", "voltei")));
  ASSERT_TRUE(teste::esperarAte([&] { return !linhas().empty() && linhas()[0] == esperadas[2]; }));

  // Signing out leaves nothing of the account on screen.
  conta.clear();
  nucleo(*estado).notifyListeners();
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("mensagens-sessao-encerrada"); }));
  EXPECT_EQ(teste::textoDe(w("mensagens-sessao-encerrada")), t("Entre na sua conta Zerezi para usar Mensagens."));
  EXPECT_TRUE(linhas().empty());
  EXPECT_FALSE(visivel("mensagens-lista"));
}

TEST_F(PaginaDeMensagens, AChosenConversationShowsItsThreadAndAReplyReachesTheService) {
  const auto t0 = agora() - 600;
  guardarConversa("c1", "Ana Cliente", t0 + 20, 1, "tem em azul?");
  guardarMensagem("c1", "m1", t0, false, "tem em azul?");
  guardarMensagem("c1", "m2", t0 + 10, true, "Temos sim!");
  guardarMensagem("c1", "n1", t0 + 20, true, "cliente VIP", true);
  std::vector<std::pair<std::string, std::string>> pedidasEmJanela;
  zerezi::abridorDeJanelaDeMensagens() = [&](GtkWidget*, std::string c, std::string v)
      -> base::Tarefa<zerezi::ResultadoJanelaFlutuante> {
    pedidasEmJanela.emplace_back(std::move(c), std::move(v));
    co_return zerezi::ResultadoJanelaFlutuante::jaAberta;
  };
  // Notices go to the overlay around the screen.
  GtkWidget* sobre = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(sobre), zerezi::MensagensPage(*estado));
  mostrar(sobre);
  ASSERT_TRUE(teste::esperarAte([&] { return w("mensagens-conversa-whatsapp:1-c1") != nullptr; }));
  EXPECT_FALSE(w("mensagens-conversa-view"));
  g_signal_emit_by_name(w("mensagens-lista"), "row-activated", w("mensagens-conversa-whatsapp:1-c1"));
  ASSERT_TRUE(teste::esperarAte([&] { return baloes().size() == 3; }));
  EXPECT_EQ(baloes(), (std::vector<std::string>{"tem em azul?", "Temos sim!", "cliente VIP"}));
  EXPECT_TRUE(teste::esperarAte([&] { return nomeNoCabecalho() == "Ana Cliente"; })) << nomeNoCabecalho();
  // One bubble per message; the note has its own card.
  EXPECT_TRUE(w("msg-m1"));
  EXPECT_TRUE(w("msg-m2"));
  EXPECT_TRUE(teste::achar(w("nota-n1"), "nota-titulo"));
  EXPECT_FALSE(teste::achar(w("msg-m2"), "nota-titulo"));
  EXPECT_TRUE(teste::controlesMalNomeados(janela).empty());

  // A blank reply sends nothing.
  digitarEEnviar("   ");
  teste::esvaziar();
  EXPECT_TRUE(enviosCom("   ").empty());

  digitarEEnviar("Chega amanhã");
  ASSERT_TRUE(teste::esperarAte([&] { return enviosCom("Chega amanhã").size() == 1; }));
  ASSERT_TRUE(teste::esperarAte([&] { return !baloes().empty() && baloes().back() == "Chega amanhã"; }));
  EXPECT_TRUE(teste::esperarAte([&] { return campo().find("Chega amanhã") == std::string::npos; })) << campo();

  // A refused send keeps the text and says why, once.
  servico.falharNasMensagens(500, R"({"erro":"falhou"})", 1, "/conversa/c1/texto");
  digitarEEnviar("Segunda tentativa");
  ASSERT_TRUE(teste::esperarAte([&] { return temAviso(); }));
  EXPECT_EQ(campo(), "Segunda tentativa");
  teste::esvaziar();
  EXPECT_LE(enviosCom("Segunda tentativa").size(), 1u) << "never sent again by itself";

  // The header's window action hands over the conversation it shows and tells the outcome.
  ASSERT_TRUE(w("mensagens-nova-janela"));
  gtk_button_clicked(GTK_BUTTON(w("mensagens-nova-janela")));
  ASSERT_TRUE(teste::esperarAte([&] {
    return teste::mostraAviso(janela, t("Esta conversa já está aberta em outra janela."));
  }));
  EXPECT_EQ(pedidasEmJanela, (std::vector<std::pair<std::string, std::string>>{{"whatsapp:1", "c1"}}));
}

// The click is handled after the loop's turn; a redraw queued before it puts
// a new row in place of the clicked one, which must still open.
TEST_F(PaginaDeMensagens, AClickOnARowRedrawnBeforeItIsHandledStillOpensItsConversation) {
  const auto t0 = agora() - 600;
  guardarConversa("c1", "Ana Cliente", t0 + 10, 1, "tem em azul?");
  guardarMensagem("c1", "m1", t0, false, "tem em azul?");
  mostrar(zerezi::MensagensPage(*estado));
  const std::string nome = "mensagens-conversa-whatsapp:1-c1";
  ASSERT_TRUE(teste::esperarAte([&] { return w(nome) != nullptr; }));
  GtkWidget* clicada = w(nome);
  // A mark, not the address: a new row may take the freed one's place.
  g_object_set_data(G_OBJECT(clicada), "clicada", GINT_TO_POINTER(1));
  // Asking for a person changes what the row shows: its redraw is queued first.
  zerezi::AtendenteEstado::instance().aplicarEvento(zerezi::ValorJson(
      json{{"t", "precisa_humano"}, {"conta", "whatsapp:1"}, {"conversa", "c1"}, {"motivo", "pediu_pessoa"}}));
  g_signal_emit_by_name(w("mensagens-lista"), "row-activated", clicada);
  ASSERT_TRUE(teste::esperarAte([&] { return baloes().size() == 1; })) << "the click was lost";
  EXPECT_EQ(g_object_get_data(G_OBJECT(w(nome)), "clicada"), nullptr)
      << "the row was made anew before the click was handled";
  zerezi::AtendenteEstado::instance().limpar();
}

TEST_F(PaginaDeMensagens, AViewRefusesAControllerOfAnotherConversation) {
  // Nobody signed in: the view's own controller has no account and the view refuses to start.
  conta.clear();
  try {
    zerezi::ConversaMensagensView("whatsapp:1", "c1");
    ADD_FAILURE() << "a view without an account";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "controle_de_outra_conversa");
  }
}

// Signed in as the application starts the inbox: a customer message sealed
// for this device comes through the queue, raises the rail's count and a
// desktop notice, the click opens its conversation, read, and the reply
// reaches the service.
TEST_F(PaginaDeMensagens, AQueuedCustomerMessageCountsNotifiesAndOpensForAReply) {
  servico.atenderFilaDeMensagens();
  // The engine's notice plug-in speaks through a view of its own.
  teste::VistaDeTeste vista(false);
  fakes::ServidorDeAvisos avisos(g_test_dbus_get_bus_address(barramento));
  ASSERT_TRUE(base::rodar(zerezi::Notificacoes::instance().iniciar("Chat Zerezi IA")));
  zerezi::AppState* app = estado.get();
  zerezi::Notificacoes::instance().aoTocar = [app](std::int64_t id) {
    zerezi::arranque::tocouNoAvisoDeMensagens(*app, id);
  };
  nucleo(*estado).emPrimeiroPlano = false;
  GtkWidget* lado = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  zerezi::CamposDoTrilho campos;
  campos.aoMensagens = [] {};
  gtk_box_pack_start(GTK_BOX(lado), zerezi::ZereziRail::criar(*estado, campos)->widget(), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(lado), zerezi::MensagensPage(*estado), TRUE, TRUE, 0);
  mostrar(lado);

  zerezi::arranque::ligarMensagens(*estado);
  ASSERT_TRUE(teste::esperarAte([&] { return servico.esperasNaFila() == 1; }, std::chrono::seconds(15)))
      << "no device registration and held poll";
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("trilho-mensagens"); }, std::chrono::seconds(15)));
  EXPECT_FALSE(visivel("trilho-mensagens-selo"));
  const std::string aparelho = mensagens().aparelho();
  ASSERT_FALSE(aparelho.empty());
  std::string publica;
  ASSERT_TRUE(zerezi::CriptoMensagens::deTexto(servico.chavePublicaNaFila(aparelho), publica));
  const json evento = eventoDoCliente("c7", "m70", "quero comprar");
  servico.empurrarNaFila(aparelho,
                         json{{"envelope", zerezi::CriptoMensagens::selarEnvelope(aparelho, publica, evento.dump())}}.dump());

  ASSERT_TRUE(teste::esperarAte([&] { return !avisos.avisos().empty(); }, std::chrono::seconds(10)));
  const auto aviso = avisos.avisos().back();
  EXPECT_EQ(aviso.resumo, "Ana Cliente");
  EXPECT_EQ(aviso.corpo, "quero comprar");
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("trilho-mensagens-selo"); }, std::chrono::seconds(15)));
  EXPECT_EQ(teste::textoDe(w("trilho-mensagens-selo")), "1");
  ASSERT_TRUE(teste::esperarAte([&] { return w("mensagens-conversa-whatsapp:1-c7") != nullptr; }, std::chrono::seconds(15)));
  EXPECT_FALSE(w("mensagens-conversa-view"));

  avisos.emitirAcao(aviso.id, "default");
  ASSERT_TRUE(teste::esperarAte([&] { return baloes() == std::vector<std::string>{"quero comprar"}; }, std::chrono::seconds(15)));
  EXPECT_TRUE(teste::esperarAte([&] { return nomeNoCabecalho() == "Ana Cliente"; })) << nomeNoCabecalho();
  // Opened on screen, the conversation is read.
  EXPECT_TRUE(teste::esperarAte([&] { return !visivel("trilho-mensagens-selo"); }, std::chrono::seconds(15)));

  // The list's reloads leave the open view alone: what is typed stays.
  GtkWidget* aberta = w("mensagens-conversa-view");
  escrever("Temos");
  mensagens().avisarMudanca();
  teste::esvaziar();
  EXPECT_EQ(w("mensagens-conversa-view"), aberta);
  digitarEEnviar("Temos sim");
  ASSERT_TRUE(teste::esperarAte([&] {
    for (const auto& p : enviosCom("Temos sim"))
      if (p.caminho.ends_with("/conversa/c7/texto")) return true;
    return false;
  }, std::chrono::seconds(15)));
  ASSERT_TRUE(teste::esperarAte([&] { return !baloes().empty() && baloes().back() == "Temos sim"; }, std::chrono::seconds(15)));

  // The link alone opens the same place; other links are not the inbox's.
  EXPECT_TRUE(zerezi::arranque::abrirLinkDeMensagens(*estado, "zerezi://mensagens/whatsapp:1/c7"));
  EXPECT_FALSE(zerezi::arranque::abrirLinkDeMensagens(*estado, "zerezi://avisos"));
  EXPECT_FALSE(zerezi::arranque::abrirLinkDeMensagens(*estado, "zerezi://mensagens/sem-canal/c7"));

  // A notice of an account that left opens nothing.
  zerezi::Notificacoes::instance().aoTocar = nullptr;
  conta += "-outra";
  nucleo(*estado).notifyListeners();
  EXPECT_FALSE(zerezi::arranque::tocouNoAvisoDeMensagens(
      *estado, zerezi::avisos_de_mensagens::idDaConversa("canal:whatsapp:1/c7")));
}

// A root navigator that keeps what is pushed on it.
class NavegadorDeTeste : public zerezi::Navegador {
public:
  ~NavegadorDeTeste() override {
    for (GtkWidget* p : paginas) {
      gtk_widget_destroy(p);
      g_object_unref(p);
    }
  }
  GtkWindow* janela() const override { return nullptr; }
  bool temTelaAtual() const override { return true; }
  GtkWidget* sobreposicao() const override { return nullptr; }
  void empilhar(GtkWidget* p) override { paginas.push_back(GTK_WIDGET(g_object_ref_sink(p))); }
  void desempilhar() override {}
  void substituir(GtkWidget* p) override { empilhar(p); }
  void voltarAoPrimeiro() override {}
  std::vector<GtkWidget*> paginas;
};

TEST_F(PaginaDeMensagens, TeamAndChannelConversationsShareTheListAndTheFilterNarrowsIt) {
  const auto t0 = agora() - 3600;
  guardarConversa("c1", "Ana", t0 + 100, 2, "oi");
  guardarConversa("c2", "Bruno", t0 + 50, 0, "ok");
  guardarMensagem("c2", "m1", t0 + 50, false, "qual o valor do frete?");
  zerezi::CaixaDaEquipe::instance().definirConversas(
      {zerezi::ConversaDaCaixa(json{{"id", "s1"}, {"nome", "Vendas geral"}, {"equipe_id", "e1"}, {"equipe_nome", "Vendas"},
                                    {"atividade", t0 + 75}}),
       zerezi::ConversaDaCaixa(json{{"id", "s2"}, {"nome", "Antiga"}, {"arquivada", true}, {"atividade", t0 + 90}})});
  mostrar(zerezi::MensagensPage(*estado));
  const std::vector<std::string> todas = {"mensagens-conversa-whatsapp:1-c1", "mensagens-equipe-s1",
                                          "mensagens-conversa-whatsapp:1-c2"};
  ASSERT_TRUE(teste::esperarAte([&] { return linhas() == todas; })) << linhas().size();
  EXPECT_TRUE(teste::achar(w("mensagens-equipe-s1"), "selo-equipe-s1"));
  EXPECT_EQ(teste::textoDe(teste::achar(w("mensagens-equipe-s1"), "mensagens-linha-previa")), "Vendas · ");
  EXPECT_EQ(teste::textoDe(w("mensagens-filtro-rotulo")), "Todas");

  // The button's menu: unread ones only, counted in the button.
  auto escolher = [&](const std::string& opcao) {
    GtkWidget* b = opcaoDoFiltro(opcao);
    ASSERT_TRUE(b) << opcao;
    gtk_button_clicked(GTK_BUTTON(b));
  };
  escolher("pilula-nao-lidas");
  // The customer's stored message made c2 unread too.
  ASSERT_TRUE(teste::esperarAte([&] { return linhas() == std::vector<std::string>{todas[0], todas[2]}; }))
      << juntas(linhas());
  EXPECT_EQ(teste::textoDe(w("mensagens-filtro-rotulo")), "Não lidas · 2");
  escolher("pilula-concluidas");
  ASSERT_TRUE(teste::esperarAte([&] { return linhas() == std::vector<std::string>{"mensagens-equipe-s2"}; }));
  // A filter that keeps nothing says so, even without a search text.
  escolher("pilula-atribuidas");
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("mensagens-lista-vazia"); }));
  EXPECT_EQ(teste::textoDe(w("mensagens-vazia-titulo")), t("Nada encontrado."));
  escolher("pilula-todas");
  ASSERT_TRUE(teste::esperarAte([&] { return linhas() == todas; }));

  // A search keeps the store's hits, with the message that matched as the preview.
  gtk_entry_set_text(GTK_ENTRY(w("mensagens-busca")), "frete");
  ASSERT_TRUE(teste::esperarAte([&] { return linhas() == std::vector<std::string>{todas[2]}; })) << linhas().size();
  EXPECT_EQ(teste::textoDe(teste::achar(w(todas[2]), "mensagens-linha-previa")), "qual o valor do frete?");
  gtk_entry_set_text(GTK_ENTRY(w("mensagens-busca")), "vendas");
  ASSERT_TRUE(teste::esperarAte([&] { return linhas() == std::vector<std::string>{"mensagens-equipe-s1"}; }));
  EXPECT_TRUE(teste::controlesMalNomeados(janela).empty());
}

TEST_F(PaginaDeMensagens, TheChosenOriginIsRememberedPerAccountAndAnotherAccountSeesNothingOfIt) {
  caixa->contas = json::array({{{"id", "whatsapp:1"}, {"canal", "whatsapp"}, {"papel", "dono"}, {"apelido", "Loja"}},
                               {{"id", "whatsapp:2"}, {"canal", "whatsapp"}, {"papel", "dono"}, {"apelido", "Outlet"}}})
                      .dump();
  base::rodar(mensagens().carregar());
  guardarConversa("c1", "Ana", agora() - 100, 0, "oi");
  guardarConversa("d1", "Duda", agora() - 50, 0, "olá", "whatsapp:2");
  const std::vector<std::string> ambas = {"mensagens-conversa-whatsapp:2-d1", "mensagens-conversa-whatsapp:1-c1"};
  GtkWidget* pagina = mostrar(zerezi::MensagensPage(*estado));
  ASSERT_TRUE(teste::esperarAte([&] { return linhas() == ambas; })) << linhas().size();

  GtkWidget* opcao = opcaoDoFiltro("mensagens-origem-opcao-whatsapp:2");
  ASSERT_TRUE(opcao);
  gtk_button_clicked(GTK_BUTTON(opcao));
  ASSERT_TRUE(teste::esperarAte([&] { return linhas() == std::vector<std::string>{ambas[0]}; }));
  EXPECT_NE(teste::textoDe(w("mensagens-filtro-rotulo")).find("Outlet"), std::string::npos)
      << teste::textoDe(w("mensagens-filtro-rotulo"));
  auto& prefs = store->preferencias();
  EXPECT_EQ(prefs.texto(zerezi::chaveDaOrigemDeMensagens(conta)), std::optional<std::string>("whatsapp:2"));

  // A new page of the same account starts at that origin.
  gtk_widget_destroy(pagina);
  mostrar(zerezi::MensagensPage(*estado));
  ASSERT_TRUE(teste::esperarAte([&] { return linhas() == std::vector<std::string>{ambas[0]}; })) << linhas().size();

  // Another account: the old rows go at once, its own origin (none) applies.
  const std::string primeira = conta;
  conta = primeira + "-outra";
  nucleo(*estado).notifyListeners();
  EXPECT_TRUE(linhas().empty());
  teste::esvaziar();
  EXPECT_TRUE(linhas().empty()) << "the other account's store holds nothing";
  EXPECT_EQ(teste::textoDe(w("mensagens-filtro-rotulo")), "Todas");
  EXPECT_FALSE(prefs.texto(zerezi::chaveDaOrigemDeMensagens(conta)));

  // Signed out: the page says so and shows no list.
  conta.clear();
  nucleo(*estado).notifyListeners();
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("mensagens-sessao-encerrada"); }));
  EXPECT_FALSE(visivel("mensagens-lista"));
  EXPECT_FALSE(visivel("mensagens-nova-conversa"));
}

TEST_F(PaginaDeMensagens, AConversationOpensBesideTheListFrom860PixelsElseAsAPage) {
  guardarConversa("c1", "Ana", agora() - 100, 0, "oi");
  NavegadorDeTeste navegador;
  zerezi::Navegador::definirRaiz(&navegador);
  struct Caso {
    int largura;
    bool aoLado;
  };
  for (const Caso c : {Caso{860, true}, Caso{859, false}}) {
    SCOPED_TRACE(c.largura);
    gtk_widget_destroy(janela);
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), c.largura, 700);
    const auto empilhadas = navegador.paginas.size();
    zerezi::OpcoesMensagensPage o;
    o.conta = "whatsapp:1";
    o.conversa = "c1";
    mostrar(zerezi::MensagensPage(*estado, o));
    if (c.aoLado) {
      ASSERT_TRUE(teste::esperarAte([&] { return visivel("mensagens-aberta-whatsapp:1-c1"); }));
      EXPECT_TRUE(teste::achar(w("mensagens-aberta-whatsapp:1-c1"), "mensagens-conversa-view"));
      EXPECT_TRUE(visivel("mensagens-painel"));
      EXPECT_TRUE(teste::esperarAte([&] {
        GtkWidget* l = w("mensagens-conversa-whatsapp:1-c1");
        return l && gtk_style_context_has_class(gtk_widget_get_style_context(l), "mensagens-selecionada");
      }));
      EXPECT_EQ(navegador.paginas.size(), empilhadas);
    } else {
      ASSERT_TRUE(teste::esperarAte([&] { return navegador.paginas.size() == empilhadas + 1; }));
      EXPECT_EQ(std::string(gtk_widget_get_name(navegador.paginas.back())), "mensagens-conversa-view");
      EXPECT_FALSE(visivel("mensagens-painel"));
      ASSERT_TRUE(w("mensagens-conversa-whatsapp:1-c1"));
      EXPECT_FALSE(gtk_style_context_has_class(gtk_widget_get_style_context(w("mensagens-conversa-whatsapp:1-c1")),
                                               "mensagens-selecionada"))
          << "never selected while the list is alone";
      // A tap pushes it again.
      g_signal_emit_by_name(w("mensagens-lista"), "row-activated", w("mensagens-conversa-whatsapp:1-c1"));
      EXPECT_TRUE(teste::esperarAte([&] { return navegador.paginas.size() == empilhadas + 2; }));
    }
  }
  gtk_widget_destroy(janela);
  janela = nullptr;
  zerezi::Navegador::definirRaiz(nullptr);
}

TEST_F(PaginaDeMensagens, ANewConversationReachesTheServiceAndOpensItsRecord) {
  mostrar(zerezi::MensagensPage(*estado));
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("mensagens-lista-vazia"); }));
  auto novas = [&] {
    int n = 0;
    for (const auto& p : servico.pedidos())
      if (p.metodo == "POST" && p.caminho.ends_with("/conta/whatsapp:1/conversas")) ++n;
    return n;
  };
  auto abrirDialogo = [&]() -> GtkWidget* {
    gtk_button_clicked(GTK_BUTTON(w("mensagens-nova-conversa")));
    GtkWidget* d = nullptr;
    teste::esperarAte([&] {
      d = teste::janelaChamada("mensagens-nova-conversa-dialogo");
      return d && gtk_widget_get_mapped(d);
    });
    return d;
  };
  // Cancelled, or a blank number: nothing is asked.
  for (const char* numero : {"", "   "}) {
    GtkWidget* d = abrirDialogo();
    ASSERT_TRUE(d);
    EXPECT_FALSE(teste::achar(d, "mensagens-nova-conta")) << "one account, no choice";
    gtk_entry_set_text(GTK_ENTRY(teste::achar(d, "mensagens-novo-numero")), numero);
    gtk_button_clicked(GTK_BUTTON(teste::achar(d, *numero ? "mensagens-nova-abrir" : "mensagens-nova-cancelar")));
    ASSERT_TRUE(teste::esperarAte([&] { return !teste::janelaChamada("mensagens-nova-conversa-dialogo"); }));
  }
  teste::esvaziar();
  EXPECT_EQ(novas(), 0);

  GtkWidget* d = abrirDialogo();
  ASSERT_TRUE(d);
  gtk_entry_set_text(GTK_ENTRY(teste::achar(d, "mensagens-novo-numero")), "+55 11 98765-4321");
  gtk_button_clicked(GTK_BUTTON(teste::achar(d, "mensagens-nova-abrir")));
  ASSERT_TRUE(teste::esperarAte([&] { return novas() == 1; }));
  for (const auto& p : servico.pedidos())
    if (p.caminho.ends_with("/conversas")) {
      EXPECT_EQ(json::parse(p.corpo).value("numero", ""), "+55 11 98765-4321");
    }
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("mensagens-aberta-whatsapp:1-5511987654321"); }));
  EXPECT_EQ(linhas(), std::vector<std::string>{"mensagens-conversa-whatsapp:1-5511987654321"});

  // The service's refusal becomes a notice; nothing opens.
  servico.falharNasMensagens(400, R"({"erro":"numero_invalido","mensagem":"Número inválido."})", 1, "/conta/whatsapp:1/conversas");
  d = abrirDialogo();
  ASSERT_TRUE(d);
  gtk_entry_set_text(GTK_ENTRY(teste::achar(d, "mensagens-novo-numero")), "5511911112222");
  gtk_button_clicked(GTK_BUTTON(teste::achar(d, "mensagens-nova-abrir")));
  ASSERT_TRUE(teste::esperarAte([&] { return novas() == 2; }));
  teste::esvaziar();
  EXPECT_FALSE(w("mensagens-conversa-whatsapp:1-5511911112222"));
}

TEST_F(PaginaDeMensagens, TheNewConversationDialogFollowsTheChosenAccount) {
  std::vector<zerezi::ContaMensageiro> contas = {
      zerezi::ContaMensageiro(json{{"id", "whatsapp:1"}, {"canal", "whatsapp"}, {"papel", "dono"}, {"apelido", "Loja"}}),
      zerezi::ContaMensageiro(json{{"id", "telegram:1"}, {"canal", "telegram"}, {"papel", "dono"}, {"apelido", "Bot"}})};
  std::optional<zerezi::EscolhaNovaConversa> escolha;
  bool cancelado = false;
  mostrar(zerezi::ConteudoNovaConversa(contas, [&](zerezi::EscolhaNovaConversa e) { escolha = std::move(e); },
                                       [&] { cancelado = true; }));
  GtkWidget* campo = w("mensagens-novo-numero");
  ASSERT_TRUE(w("mensagens-nova-conta"));
  EXPECT_EQ(std::string(gtk_entry_get_placeholder_text(GTK_ENTRY(campo))), "5511987654321");
  EXPECT_TRUE(visivel("mensagens-nova-nota-modelo"));
  gtk_combo_box_set_active(GTK_COMBO_BOX(w("mensagens-nova-conta")), 1);
  EXPECT_FALSE(visivel("mensagens-nova-nota-modelo"));
  EXPECT_EQ(std::string(gtk_entry_get_placeholder_text(GTK_ENTRY(campo))),
            zerezi::Mensageiros::de("telegram")->dicaNovaConversa());
  gtk_button_clicked(GTK_BUTTON(w("mensagens-nova-abrir")));
  ASSERT_TRUE(escolha);
  EXPECT_EQ(escolha->conta.id(), "telegram:1");
  EXPECT_EQ(escolha->numero, "") << "returned as typed; the caller ignores a blank one";
  gtk_button_clicked(GTK_BUTTON(w("mensagens-nova-cancelar")));
  EXPECT_TRUE(cancelado);
  EXPECT_TRUE(teste::controlesMalNomeados(janela).empty());
}

TEST_F(PaginaDeMensagens, ANewConversationSaysWhyNoAccountCanStartOne) {
  struct Caso {
    const char* canal;
    const char* papel;
    const char* aviso;
  };
  const Caso casos[] = {
      {"messenger", "dono", "No Messenger e no Instagram só dá para responder quem escreveu primeiro."},
      {"whatsapp", "ver", "Você só pode ver estas caixas; ninguém liberou responder."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.canal);
    caixa->contas = json::array({{{"id", std::string(c.canal) + ":1"}, {"canal", c.canal}, {"papel", c.papel}}}).dump();
    base::rodar(mensagens().carregar());
    gtk_widget_destroy(janela);
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 1100, 760);
    // Notices go to the overlay around the screen.
    GtkWidget* sobre = gtk_overlay_new();
    gtk_container_add(GTK_CONTAINER(sobre), zerezi::MensagensPage(*estado));
    mostrar(sobre);
    ASSERT_TRUE(teste::esperarAte([&] { return visivel("mensagens-nova-conversa"); }));
    gtk_button_clicked(GTK_BUTTON(w("mensagens-nova-conversa")));
    EXPECT_TRUE(teste::esperarAte([&] { return teste::mostraAviso(janela, t(c.aviso)); }));
    EXPECT_FALSE(teste::janelaChamada("mensagens-nova-conversa-dialogo"));
  }
}

TEST_F(PaginaDeMensagens, ATeamStartOpensTheRoomOrFiltersTheTeam) {
  guardarConversa("c1", "Ana", agora() - 100, 0, "oi");
  zerezi::CaixaDaEquipe::instance().definirConversas(
      {zerezi::ConversaDaCaixa(json{{"id", "s1"}, {"nome", "Vendas geral"}, {"equipe_id", "e1"}, {"atividade", agora() - 50}})});
  zerezi::OpcoesMensagensPage sala;
  sala.equipeId = "e1";
  sala.salaId = "s1";
  GtkWidget* pagina = mostrar(zerezi::MensagensPage(*estado, sala));
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("mensagens-sala-s1"); }));
  ASSERT_TRUE(teste::esperarAte([&] { return linhas().size() == 2; })) << "a room alone filters nothing";
  EXPECT_TRUE(teste::esperarAte([&] {
    GtkWidget* l = w("mensagens-equipe-s1");
    return l && gtk_style_context_has_class(gtk_widget_get_style_context(l), "mensagens-selecionada");
  }));
  // The room leaves the team inbox: it closes.
  zerezi::CaixaDaEquipe::instance().definirConversas(
      {zerezi::ConversaDaCaixa(json{{"id", "s2"}, {"nome", "Outra"}, {"atividade", agora() - 70}})});
  ASSERT_TRUE(teste::esperarAte([&] { return !w("mensagens-sala-s1"); }));
  EXPECT_TRUE(w("mensagens-escolha"));
  gtk_widget_destroy(pagina);

  zerezi::OpcoesMensagensPage equipe;
  equipe.equipeId = "e1";
  mostrar(zerezi::MensagensPage(*estado, equipe));
  ASSERT_TRUE(teste::esperarAte([&] { return linhas() == std::vector<std::string>{"mensagens-equipe-s2"}; }))
      << juntas(linhas());
  EXPECT_EQ(teste::textoDe(w("mensagens-filtro-rotulo")), "Equipe");
}

TEST_F(PaginaDeMensagens, BelowSixHundredPixelsTheHeaderFoldsIntoAMenuThatAlsoChoosesTheAccount) {
  struct Caso {
    int largura;
    int contas;
    bool compacta;
  };
  for (const Caso c : {Caso{600, 2, false}, Caso{599, 1, true}, Caso{599, 2, true}}) {
    SCOPED_TRACE(std::to_string(c.largura) + " " + std::to_string(c.contas));
    json contas = json::array({{{"id", "whatsapp:1"}, {"canal", "whatsapp"}, {"papel", "dono"}, {"apelido", "Loja"}}});
    if (c.contas == 2) contas.push_back({{"id", "whatsapp:2"}, {"canal", "whatsapp"}, {"papel", "dono"}, {"apelido", "Outlet"}});
    caixa->contas = contas.dump();
    base::rodar(mensagens().carregar());
    gtk_widget_destroy(janela);
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), c.largura, 700);
    mostrar(zerezi::MensagensPage(*estado));
    ASSERT_TRUE(teste::esperarAte([&] { return visivel("mensagens-mais") == c.compacta; }));
    EXPECT_EQ(visivel("mensagens-contas"), !c.compacta);
    if (!c.compacta) continue;
    GtkWidget* item = nullptr;
    teste::esperarAte([&] {
      if (!teste::acharNasJanelas("mensagens-mais-menu")) gtk_button_clicked(GTK_BUTTON(w("mensagens-mais")));
      return teste::esperarAte([&] { return (item = teste::acharNasJanelas("mensagens-mais-menu")) != nullptr; },
                               std::chrono::seconds(3));
    }, std::chrono::seconds(15));
    ASSERT_TRUE(item);
    EXPECT_TRUE(teste::achar(item, "mensagens-contas"));
    GtkWidget* outlet = teste::achar(item, "mensagens-mais-origem-whatsapp:2");
    EXPECT_EQ(outlet != nullptr, c.contas == 2) << "account entries only with two or more";
    EXPECT_EQ(teste::achar(item, "mensagens-mais-origem-*") != nullptr, c.contas == 2);
    if (outlet) {
      gtk_button_clicked(GTK_BUTTON(outlet));
      EXPECT_TRUE(teste::esperarAte([&] {
        return store->preferencias().texto(zerezi::chaveDaOrigemDeMensagens(conta)) == std::optional<std::string>("whatsapp:2");
      }));
    } else {
      gtk_widget_hide(gtk_widget_get_ancestor(item, GTK_TYPE_POPOVER));
    }
  }
}

} // namespace
} // namespace mensagens_page_teste
