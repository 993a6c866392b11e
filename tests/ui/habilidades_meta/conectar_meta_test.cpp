// The inbox's Meta connection, the inbox accounts' reload and the channel
// cards, against the fake account service.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <functional>

#include "mensagens/canais/canais_bot.hpp"
#include "mensagens/canais/chat_do_site.hpp"
#include "tests/ui/habilidades_meta/apoio.hpp"
#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/esconder_avisos.hpp"

using namespace std::chrono_literals;
using nlohmann::json;
using zerezi::t;

namespace {

constexpr const char* kEstado = "/zu/mensagens/meta/estado";

class ConectarMetaTest : public teste::ComMeta {
protected:
  bool ativo(const std::string& nome) {
    GtkWidget* w = teste::achar(dialogoVisivel("meta-escolher-paginas"), nome);
    return w && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w));
  }
  bool sensivel(GtkWidget* raiz, const std::string& nome) {
    GtkWidget* w = teste::achar(raiz, nome);
    return w && gtk_widget_get_sensitive(w);
  }
  // Any top notice on screen.
  bool algumAviso() const {
    return !teste::todos(janela, [](GtkWidget* w) { return g_strcmp0(gtk_widget_get_name(w), "aviso_texto") == 0; })
                .empty();
  }
  std::shared_ptr<teste::Corrida<bool>> conectar() { return disparar(zerezi::ConectarMeta::conectar(pagina)); }
};

TEST_F(ConectarMetaTest, TheWholeConnectionShowsTheCodeSendsOnlyTheNewChoicesAndReloadsTheInbox) {
  meta->paginas = json::array({
                                  {{"page_id", 101}, {"nome", "Loja"}, {"ig_id", "ig1"}, {"ig_usuario", "loja"}},
                                  {{"page_id", "102"}, {"nome", "Tamsel"}, {"casa", true}, {"ja", {"messenger"}}},
                                  {{"page_id", "103"}, {"nome", "Café"}, {"ja", {"messenger"}}, {"ig_id", "ig3"},
                                   {"ig_usuario", "cafe"}},
                                  {{"page_id", "104"}, {"nome", "Só leitura"}, {"pode_responder", false}},
                                  "não é uma Página",
                              })
                      .dump();
  meta->contasDaCaixa = R"([{"id":"messenger:101","canal":"messenger"},{"id":"instagram:103","canal":"instagram"}])";
  // pending, confirmar, then pending until the test lets the choice through.
  int polls = 0;
  bool liberar = false;
  servico.responder("GET", kEstado, [&](const fakes::PedidoAoServico&) {
    ++polls;
    if (liberar) return fakes::RespostaDoServico{200, json{{"status", "escolher"}, {"paginas", json::parse(meta->paginas)}}.dump()};
    return fakes::RespostaDoServico{200, polls == 2 ? R"({"status":"confirmar"})" : R"({"status":"pending"})"};
  });

  auto c = conectar();
  GtkWidget* espera = dialogo("meta-esperando");
  ASSERT_NE(espera, nullptr);
  EXPECT_EQ(abertas, std::vector<std::string>{meta->urlDeAutorizacao});
  EXPECT_EQ(teste::textoDe(teste::achar(espera, "meta-codigo")), "482913");
  const std::string falta = t("Falta um passo: digite este código na página que abriu no navegador.");
  ASSERT_TRUE(teste::esperarAte([&] { return teste::textoDe(teste::achar(espera, "meta-instrucao")) == falta; }));
  const int depois = polls;
  ASSERT_TRUE(teste::esperarAte([&] { return polls >= depois + 2; }));
  EXPECT_EQ(teste::textoDe(teste::achar(espera, "meta-instrucao")), falta) << "a later pending does not undo the code step";
  for (const auto& p : pedidosDe("GET", kEstado)) EXPECT_EQ(fakes::camposDaConsulta(p.consulta)["state"], "estado-meta-1");
  liberar = true;

  GtkWidget* escolha = dialogo("meta-escolher-paginas");
  ASSERT_NE(escolha, nullptr);
  struct Opcao {
    const char* nome;
    bool existe, marcada, podeMudar;
  } opcoes[] = {
      {"meta-escolha-messenger-101", true, false, true},  {"meta-escolha-instagram-101", true, false, true},
      {"meta-escolha-messenger-102", true, true, false},  {"meta-escolha-instagram-102", false, false, false},
      {"meta-escolha-messenger-103", true, true, false},  {"meta-escolha-instagram-103", true, false, true},
      {"meta-escolha-messenger-104", true, false, false},
  };
  for (const auto& o : opcoes) {
    EXPECT_EQ(teste::achar(escolha, o.nome) != nullptr, o.existe) << o.nome;
    EXPECT_EQ(ativo(o.nome), o.marcada) << o.nome;
    EXPECT_EQ(sensivel(escolha, o.nome), o.podeMudar) << o.nome;
  }
  EXPECT_FALSE(sensivel(escolha, "meta-conectar-escolhidas")) << "nothing new chosen yet";
  auto alternar = [&](const char* nome) {
    GtkWidget* w = teste::achar(escolha, nome);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w), !gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w)));
  };
  alternar("meta-escolha-instagram-101");
  EXPECT_TRUE(sensivel(escolha, "meta-conectar-escolhidas"));
  alternar("meta-escolha-instagram-101");
  EXPECT_FALSE(sensivel(escolha, "meta-conectar-escolhidas")) << "a Page whose set became empty is no choice";
  alternar("meta-escolha-instagram-103");
  alternar("meta-escolha-messenger-101");
  EXPECT_TRUE(teste::controlesMalNomeados(escolha).empty()) << testing::PrintToString(teste::controlesMalNomeados(escolha));
  clicar(escolha, "meta-conectar-escolhidas");

  ASSERT_TRUE(teste::esperarAte([&] { return c->fim; }));
  EXPECT_TRUE(*c->valor);
  auto envios = pedidosDe("POST", "/zu/mensagens/meta/conectar");
  ASSERT_EQ(envios.size(), 1u);
  // Page 101 was touched first, so it comes first; its Instagram went back off.
  EXPECT_EQ(json::parse(envios[0].corpo),
            json({{"state", "estado-meta-1"},
                  {"escolhas", {{{"page_id", "101"}, {"messenger", true}, {"instagram", false}},
                                {{"page_id", "103"}, {"messenger", false}, {"instagram", true}}}}}));
  EXPECT_TRUE(teste::esperarAte([&] { return mostra(t("Conectadas. As mensagens novas chegam em Mensagens.")); }));
  EXPECT_TRUE(teste::esperarAte([] { return zerezi::MensagensEstado::instance().contas().size() == 2; }))
      << "the inbox accounts are reloaded";
  EXPECT_EQ(dialogoVisivel("meta-esperando"), nullptr);
}

TEST_F(ConectarMetaTest, EachWayAnAttemptEndsEarlyHasItsOwnNoticeOrNone) {
  struct Caso {
    const char* nome;
    std::function<void()> preparar;
    const char* aviso; // none: no notice at all
    bool abreNavegador;
  };
  const std::vector<Caso> casos = {
      {"plain http address", [&] { meta->urlDeAutorizacao = "http://autorizar.example/meta"; },
       "Não consegui abrir a autorização agora.", false},
      {"file address", [&] { meta->urlDeAutorizacao = "file:///etc/passwd"; }, "Não consegui abrir a autorização agora.",
       false},
      {"no address", [&] { meta->urlDeAutorizacao = ""; }, nullptr, false},
      {"no browser", [&] { abre = false; }, "Não consegui abrir o navegador.", true},
      {"start refused",
       [&] {
         servico.responder("POST", "/zu/mensagens/meta/iniciar",
                           responde(403, {{"error", {{"message", "Seu plano não inclui Mensagens."}}}}));
       },
       "Seu plano não inclui Mensagens.", false},
      {"signed out", [&] { naConta = false; }, "Entre na sua conta Zerezi para usar Mensagens.", false},
      {"service ends it without a text",
       [&] { servico.responder("GET", kEstado, responde(200, {{"status", "error"}, {"error", "  "}})); },
       "Não conectou; tente novamente", true},
      {"service ends it with its text",
       [&] { servico.responder("GET", kEstado, responde(200, {{"status", "negado"}, {"error", " A Página saiu "}})); },
       "A Página saiu", true},
      {"a poll failure that says it expired",
       [&] { servico.responder("GET", kEstado, responde(410, {{"error", {{"message", "A tentativa expirou."}}}})); },
       "A tentativa expirou.", true},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    meta = &servico.atenderMeta();
    naConta = true;
    abre = true;
    abertas.clear();
    zerezi::esconderAvisos();
    teste::girar(20ms);
    caso.preparar();
    auto c = conectar();
    ASSERT_TRUE(teste::esperarAte([&] { return c->fim; }));
    EXPECT_FALSE(*c->valor);
    EXPECT_EQ(abertas.size(), caso.abreNavegador ? 1u : 0u);
    if (caso.aviso) EXPECT_TRUE(teste::esperarAte([&] { return mostra(caso.aviso); }));
    else {
      teste::girar(50ms);
      EXPECT_FALSE(algumAviso());
    }
    EXPECT_TRUE(pedidosDe("POST", "/zu/mensagens/meta/conectar").empty());
  }
}

TEST_F(ConectarMetaTest, FailedPollsAreBorneUntilTheLimitAndCancellingStopsThePolls) {
  // Within the limit a failed poll is only retried.
  int falhas = 2;
  servico.responder("GET", kEstado, [&](const fakes::PedidoAoServico&) {
    if (falhas-- > 0) return fakes::RespostaDoServico{502, R"({"error":{"message":"Meta fora do ar"}})"};
    return fakes::RespostaDoServico{200, R"({"status":"escolher","paginas":[]})"};
  });
  auto c = conectar();
  GtkWidget* escolha = dialogo("meta-escolher-paginas");
  ASSERT_NE(escolha, nullptr);
  EXPECT_FALSE(sensivel(escolha, "meta-conectar-escolhidas")) << "no Page, nothing to connect";
  const std::string explicacao = t("A Meta não mostrou nenhuma Página. Confira se você administra uma Página do "
                                   "Facebook e se marcou ela na autorização.");
  EXPECT_FALSE(teste::todos(escolha, [&](GtkWidget* w) { return GTK_IS_LABEL(w) && teste::textoDe(w) == explicacao; })
                   .empty());
  clicar(escolha, "dialogo-botao-cancelar");
  ASSERT_TRUE(teste::esperarAte([&] { return c->fim; }));
  EXPECT_FALSE(*c->valor);
  EXPECT_FALSE(algumAviso()) << "a cancelled choice ends quietly";

  // Past the limit the failure ends the attempt with its text.
  zerezi::ConectarMeta::ritmo().toleranciaDeFalhas = 0ms;
  servico.responder("GET", kEstado, responde(502, {{"error", {{"message", "Meta fora do ar"}}}}));
  c = conectar();
  ASSERT_TRUE(teste::esperarAte([&] { return c->fim; }));
  EXPECT_FALSE(*c->valor);
  EXPECT_TRUE(teste::esperarAte([&] { return mostra("Meta fora do ar"); }));

  // Cancelling the wait stops the polls.
  zerezi::ConectarMeta::ritmo().toleranciaDeFalhas = std::chrono::minutes(15);
  servico.responder("GET", kEstado, responde(200, {{"status", "pending"}}));
  zerezi::esconderAvisos();
  c = conectar();
  GtkWidget* espera = dialogo("meta-esperando");
  ASSERT_NE(espera, nullptr);
  ASSERT_TRUE(teste::esperarAte([&] { return pedidosDe("GET", kEstado).size() >= 2; }));
  clicar(espera, "dialogo-botao-cancelar");
  ASSERT_TRUE(teste::esperarAte([&] { return c->fim; }));
  EXPECT_FALSE(*c->valor);
  const auto feitos = pedidosDe("GET", kEstado).size();
  teste::girar(100ms);
  EXPECT_EQ(pedidosDe("GET", kEstado).size(), feitos);
  EXPECT_FALSE(algumAviso());
}

TEST_F(ConectarMetaTest, DisconnectingSendsTheIdAsOneSegmentAndShowsARefusal) {
  const std::string id = "pg/1 ?x=y#z";
  auto c = disparar(zerezi::ConectarMeta::desconectar(pagina, id));
  ASSERT_TRUE(teste::esperarAte([&] { return c->fim; }));
  EXPECT_TRUE(*c->valor);
  std::vector<fakes::PedidoAoServico> apagados;
  for (const auto& p : servico.pedidos())
    if (p.metodo == "DELETE") apagados.push_back(p);
  ASSERT_EQ(apagados.size(), 1u);
  char* caminho = g_uri_unescape_string(apagados[0].caminho.c_str(), nullptr);
  EXPECT_EQ(std::string(caminho), "/zu/mensagens/meta/conta/" + id);
  g_free(caminho);
  EXPECT_EQ(apagados[0].consulta, "");
  EXPECT_TRUE(teste::esperarAte([&] { return !pedidosDe("GET", "/zu/mensagens/").empty(); }))
      << "the inbox accounts are reloaded";

  // An id that is a dot segment would name another path: nothing is sent.
  for (const char* ponto : {"..", ".", ""}) {
    c = disparar(zerezi::ConectarMeta::desconectar(pagina, ponto));
    ASSERT_TRUE(teste::esperarAte([&] { return c->fim; }));
    EXPECT_FALSE(*c->valor) << ponto;
  }
  apagados.clear();
  for (const auto& p : servico.pedidos())
    if (p.metodo == "DELETE") apagados.push_back(p);
  EXPECT_EQ(apagados.size(), 1u);

  servico.responderPorPrefixo("DELETE", "/zu/mensagens/meta/conta/",
                              [](const fakes::PedidoAoServico&) {
                                return fakes::RespostaDoServico{409, R"({"error":{"message":"Conta em uso"}})"};
                              });
  c = disparar(zerezi::ConectarMeta::desconectar(pagina, "messenger:1"));
  ASSERT_TRUE(teste::esperarAte([&] { return c->fim; }));
  EXPECT_FALSE(*c->valor);
  EXPECT_TRUE(teste::esperarAte([&] { return mostra("Conta em uso"); }));
}

using CarregarContas = ConectarMetaTest;

TEST_F(CarregarContas, SignedOutDoesNothingAndAFailureKeepsWhatWasThere) {
  auto& m = zerezi::MensagensEstado::instance();
  int avisos = 0;
  const auto ouvinte = m.adicionarOuvinte([&] { ++avisos; });
  meta->contasDaCaixa = R"([{"id":"whatsapp:1","canal":"whatsapp"},"sem objeto"])";

  naConta = false;
  base::rodar(m.carregar());
  EXPECT_TRUE(pedidosDe("GET", "/zu/mensagens/").empty());
  EXPECT_EQ(avisos, 0);
  EXPECT_FALSE(m.carregado());

  naConta = true;
  base::rodar(m.carregar());
  auto pedidos = pedidosDe("GET", "/zu/mensagens/");
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_EQ(fakes::camposDaConsulta(pedidos[0].consulta)["bridge_chatwoot_v1"], "1");
  ASSERT_EQ(m.contas().size(), 1u);
  EXPECT_EQ(m.contas()[0].json().value("id", ""), "whatsapp:1");
  EXPECT_EQ(avisos, 1);
  const auto revisao = m.revisao();

  servico.responder("GET", "/zu/mensagens/", responde(500, {{"error", {{"message", "fora do ar"}}}}));
  EXPECT_NO_THROW(base::rodar(m.carregar()));
  EXPECT_EQ(m.contas().size(), 1u);
  EXPECT_EQ(m.revisao(), revisao);
  EXPECT_EQ(avisos, 1);
  m.removerOuvinte(ouvinte);
}

using CartoesDosCanais = ConectarMetaTest;

TEST_F(CartoesDosCanais, TheBotCardShowsWhatTheServiceOffersAndTheSiteChatTileSaysItIsNotHereYet) {
  servico.responder("GET", "/zu/mensagens/bots",
                    responde(200, {{"canais", {{"telegram", true}, {"line", "sim"}}},
                                   {"contas", {{{"id", "telegram:123"}, {"apelido", ""}, {"canal", "telegram"}},
                                               {{"id", "line:9"}, {"apelido", "Loja LINE"}, {"canal", "line"}},
                                               42}}}));
  GtkWidget* cartao = zerezi::CanaisBot();
  gtk_box_pack_start(GTK_BOX(pagina), cartao, FALSE, FALSE, 0);
  GtkWidget* site = zerezi::ChatDoSiteCartao();
  gtk_box_pack_start(GTK_BOX(pagina), site, FALSE, FALSE, 0);
  gtk_widget_show_all(pagina);
  EXPECT_FALSE(sensivel(cartao, "mensagens-canal-telegram")) << "before the answer every channel waits";
  ASSERT_TRUE(teste::esperarAte([&] { return sensivel(cartao, "mensagens-canal-telegram"); }));
  EXPECT_FALSE(sensivel(cartao, "mensagens-canal-line")) << "only a true flag enables a channel";
  EXPECT_FALSE(sensivel(cartao, "mensagens-canal-lineworks"));
  EXPECT_EQ(teste::textoDe(teste::achar(cartao, "mensagens-bot-telegram:123")), "telegram");
  EXPECT_EQ(teste::textoDe(teste::achar(cartao, "mensagens-bot-line:9")), "Loja LINE");
  EXPECT_TRUE(teste::controlesMalNomeados(pagina).empty()) << testing::PrintToString(teste::controlesMalNomeados(pagina));

  clicar(cartao, "mensagens-canal-telegram");
  EXPECT_TRUE(teste::esperarAte([&] { return mostra(t("A conexão deste canal ainda não está disponível neste aplicativo.")); }));
  clicar(pagina, "conexao-chat-do-site");
  EXPECT_TRUE(teste::esperarAte(
      [&] { return mostra(t("As configurações do chat do site ainda não estão disponíveis neste aplicativo.")); }));

  // Signed out, the card asks nothing and offers nothing.
  naConta = false;
  servico.esquecerPedidos();
  GtkWidget* fora = zerezi::CanaisBot();
  gtk_box_pack_start(GTK_BOX(pagina), fora, FALSE, FALSE, 0);
  teste::girar(50ms);
  EXPECT_FALSE(sensivel(fora, "mensagens-canal-telegram"));
  EXPECT_TRUE(pedidosDe("GET", "/zu/mensagens/bots").empty());
}

} // namespace
