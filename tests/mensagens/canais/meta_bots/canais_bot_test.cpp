// The bot channels' card, its connect form and its disconnection, against
// the fake account service.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "data/log_local.hpp"
#include "mensagens/canais/canais_bot.hpp"
#include "tests/mensagens/canais/meta_bots/apoio_canais.hpp"
#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/esconder_avisos.hpp"

using namespace std::chrono_literals;
using nlohmann::json;
using zerezi::t;

namespace {

[[maybe_unused]] ::testing::Environment* const kBarramento =
    ::testing::AddGlobalTestEnvironment(new teste::BarramentoDoPrograma);

constexpr const char* kBots = "/zu/mensagens/bots";
constexpr const char* kTelegram = "/zu/mensagens/bots/telegram/conectar";
constexpr const char* kLine = "/zu/mensagens/bots/line/conectar";

class CanaisBotTest : public teste::CanaisNaConta {
protected:
  void SetUp() override {
    CanaisNaConta::SetUp();
    lerAConta();
    bots = &servico.atenderBots();
  }

  GtkWidget* mostrarCartao() {
    cartao = zerezi::CanaisBot();
    gtk_box_pack_start(GTK_BOX(pagina), cartao, FALSE, FALSE, 0);
    gtk_widget_show_all(pagina);
    return cartao;
  }
  bool sensivel(GtkWidget* raiz, const std::string& nome) {
    GtkWidget* w = teste::achar(raiz, nome);
    return w && gtk_widget_get_sensitive(w);
  }
  bool visivel(GtkWidget* raiz, const std::string& nome) {
    GtkWidget* w = teste::achar(raiz, nome);
    return w && gtk_widget_is_visible(w);
  }
  std::string subtitulo(const std::string& linha) { return teste::textoDe(teste::achar(cartao, linha + "-subtitulo")); }
  void digitar(GtkWidget* raiz, const std::string& nome, const std::string& texto) {
    GtkWidget* e = teste::achar(raiz, nome);
    ASSERT_NE(e, nullptr) << nome;
    gtk_entry_set_text(GTK_ENTRY(e), texto.c_str());
  }
  std::string campo(GtkWidget* raiz, const std::string& nome) {
    GtkWidget* e = teste::achar(raiz, nome);
    return e ? gtk_entry_get_text(GTK_ENTRY(e)) : "<none>";
  }
  std::string erroDe(GtkWidget* d) { return visivel(d, "canal-erro") ? teste::textoDe(teste::achar(d, "canal-erro")) : ""; }

  // Opens a channel's connect dialog from its row, once the row is enabled.
  GtkWidget* abrir(const std::string& canal) {
    EXPECT_TRUE(teste::esperarAte([&] { return sensivel(cartao, "mensagens-canal-" + canal); }));
    clicar(cartao, "mensagens-canal-" + canal);
    return dialogo("canal-bot-dialogo");
  }
  // Every text now on screen, in every window.
  std::vector<std::string> textosNaTela() {
    std::vector<std::string> r;
    GList* janelas = gtk_window_list_toplevels();
    for (GList* l = janelas; l; l = l->next)
      for (GtkWidget* w : teste::todos(GTK_WIDGET(l->data), [](GtkWidget* x) { return GTK_IS_LABEL(x) || GTK_IS_ENTRY(x); }))
        r.push_back(GTK_IS_ENTRY(w) ? gtk_entry_get_text(GTK_ENTRY(w)) : gtk_label_get_text(GTK_LABEL(w)));
    g_list_free(janelas);
    return r;
  }
  // Files under the profile folder that hold `segredo`.
  std::vector<std::string> arquivosCom(const std::string& segredo) {
    std::vector<std::string> r;
    for (const auto& e : std::filesystem::recursive_directory_iterator(raiz_)) {
      if (!e.is_regular_file()) continue;
      std::ifstream f(e.path(), std::ios::binary);
      const std::string conteudo((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
      if (conteudo.find(segredo) != std::string::npos) r.push_back(e.path().string());
    }
    return r;
  }

  fakes::ServicoDeConta::BotsDaConta* bots = nullptr;
  GtkWidget* cartao = nullptr;
};

TEST_F(CanaisBotTest, TheCardShowsWhatTheServiceOffersAndItsAccounts) {
  bots->canais = {{"telegram", true}, {"line", false}};
  bots->contas = json::array({{{"id", "telegram:123"}, {"apelido", ""}, {"canal", "telegram"}},
                              {{"id", "line:9"}, {"apelido", "Loja LINE"}, {"canal", "line"}},
                              42})
                     .dump();
  mostrarCartao();
  EXPECT_FALSE(sensivel(cartao, "mensagens-canal-telegram")) << "before the answer every channel waits";
  EXPECT_EQ(subtitulo("mensagens-canal-telegram"), t("Em breve"));
  ASSERT_TRUE(teste::esperarAte([&] { return sensivel(cartao, "mensagens-canal-telegram"); }));
  EXPECT_EQ(subtitulo("mensagens-canal-telegram"), t("Conectar"));
  EXPECT_FALSE(sensivel(cartao, "mensagens-canal-line")) << "only a true flag enables a channel";
  EXPECT_EQ(subtitulo("mensagens-canal-line"), t("Em breve"));
  EXPECT_FALSE(sensivel(cartao, "mensagens-canal-lineworks"));
  EXPECT_EQ(teste::textoDe(teste::achar(cartao, "mensagens-bot-telegram:123")), "telegram");
  EXPECT_EQ(teste::textoDe(teste::achar(cartao, "mensagens-bot-line:9")), "Loja LINE");
  EXPECT_TRUE(teste::controlesMalNomeados(pagina).empty()) << testing::PrintToString(teste::controlesMalNomeados(pagina));

  // Signed out, the card asks nothing and offers nothing.
  naConta = false;
  servico.esquecerPedidos();
  GtkWidget* fora = zerezi::CanaisBot();
  gtk_box_pack_start(GTK_BOX(pagina), fora, FALSE, FALSE, 0);
  teste::girar(50ms);
  EXPECT_FALSE(sensivel(fora, "mensagens-canal-telegram"));
  EXPECT_TRUE(pedidosDe("GET", kBots).empty());
}

TEST_F(CanaisBotTest, ATelegramBotIsCheckedSentAndThenTheDialogOnlyCloses) {
  mostrarCartao();
  GtkWidget* d = abrir("telegram");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(teste::achar(d, "canal-id"), nullptr);
  EXPECT_EQ(teste::achar(d, "canal-webhook"), nullptr);
  EXPECT_TRUE(teste::controlesMalNomeados(d).empty()) << testing::PrintToString(teste::controlesMalNomeados(d));
  struct Caso {
    const char* token;
    const char* erro;
  } recusados[] = {
      {"", "Preencha todos os campos."},
      {"123456:ABCdefGHIjklMNOpqrS", "Confira o formato dos dados da conta."}, // 19 after the colon
      {"123456:ABCdefGHIjklMNOpqrST!", "Confira o formato dos dados da conta."},
  };
  for (const auto& r : recusados) {
    digitar(d, "canal-token", r.token);
    clicar(d, "canal-conectar");
    EXPECT_EQ(erroDe(d), t(r.erro)) << r.token;
  }
  EXPECT_TRUE(pedidosDe("POST", kTelegram).empty());

  // Refused by the service: the form keeps what was typed.
  digitar(d, "canal-apelido", "  Loja  ");
  digitar(d, "canal-token", "999:ABCdefGHIjklMNOpqrSTUvwx");
  clicar(d, "canal-conectar");
  ASSERT_TRUE(teste::esperarAte([&] { return !erroDe(d).empty(); }));
  EXPECT_EQ(erroDe(d), t("Não consegui conectar. Confira os dados e tente novamente."));
  EXPECT_EQ(campo(d, "canal-token"), "999:ABCdefGHIjklMNOpqrSTUvwx");

  digitar(d, "canal-token", " " + bots->tokenAceito + " ");
  clicar(d, "canal-conectar");
  ASSERT_TRUE(teste::esperarAte([&] { return teste::textoDe(teste::achar(d, "canal-titulo")) == t("Conexão pronta"); }));
  auto envios = pedidosDe("POST", kTelegram);
  ASSERT_EQ(envios.size(), 2u);
  EXPECT_EQ(json::parse(envios[1].corpo), json({{"apelido", "Loja"}, {"token", bots->tokenAceito}}));
  EXPECT_EQ(teste::achar(d, "canal-token"), nullptr) << "the fields leave once connected";
  EXPECT_EQ(teste::achar(d, "canal-apelido"), nullptr);
  EXPECT_FALSE(visivel(d, "canal-conectar"));
  EXPECT_FALSE(visivel(d, "canal-erro"));
  EXPECT_EQ(teste::textoDe(teste::achar(d, "canal-fechar")), t("Fechar"));

  servico.esquecerPedidos();
  clicar(d, "canal-fechar");
  ASSERT_TRUE(teste::esperarAte([&] { return teste::achar(cartao, "mensagens-bot-telegram:123456") != nullptr; }))
      << "the card lists the new bot";
  EXPECT_EQ(teste::textoDe(teste::achar(cartao, "mensagens-bot-telegram:123456")), "Loja");
  EXPECT_FALSE(pedidosDe("GET", "/zu/mensagens/").empty()) << "the inbox accounts are reloaded";
  EXPECT_EQ(dialogoVisivel("canal-bot-dialogo"), nullptr);
}

TEST_F(CanaisBotTest, ALineAccountShowsItsWebhookAndItsCredentialsAreKeptNowhere) {
  const std::string token = "token-longo-da-line-" + std::string(300, 'q');
  bots->tokenAceito = token;
  mostrarCartao();
  GtkWidget* d = abrir("line");
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(visivel(d, "canal-cota"));
  EXPECT_FALSE(gtk_entry_get_visibility(GTK_ENTRY(teste::achar(d, "canal-segredo"))));
  EXPECT_FALSE(gtk_entry_get_visibility(GTK_ENTRY(teste::achar(d, "canal-token"))));
  EXPECT_EQ(gtk_entry_get_max_length(GTK_ENTRY(teste::achar(d, "canal-token"))), 4096);
  EXPECT_EQ(gtk_entry_get_max_length(GTK_ENTRY(teste::achar(d, "canal-id"))), 60);
  EXPECT_TRUE(teste::controlesMalNomeados(d).empty()) << testing::PrintToString(teste::controlesMalNomeados(d));
  struct Caso {
    const char* id;
    const char* segredo;
    const char* erro;
  } recusados[] = {
      {"1234567890123456789012345678901", "s", "Confira o formato dos dados da conta."},
      {"12a4", "s", "Confira o formato dos dados da conta."},
      {"1234", "   ", "Preencha todos os campos."},
  };
  digitar(d, "canal-token", token);
  for (const auto& r : recusados) {
    digitar(d, "canal-id", r.id);
    digitar(d, "canal-segredo", r.segredo);
    clicar(d, "canal-conectar");
    EXPECT_EQ(erroDe(d), t(r.erro)) << r.id;
  }
  EXPECT_TRUE(pedidosDe("POST", kLine).empty());

  digitar(d, "canal-id", "2000123456");
  digitar(d, "canal-segredo", bots->segredoAceito);
  clicar(d, "canal-conectar");
  ASSERT_TRUE(teste::esperarAte([&] { return visivel(d, "canal-webhook"); }));
  EXPECT_EQ(teste::textoDe(teste::achar(d, "canal-webhook")), bots->webhook);
  EXPECT_TRUE(visivel(d, "canal-cota")) << "the quota notice stays";
  EXPECT_EQ(json::parse(pedidosDe("POST", kLine).at(0).corpo),
            json({{"apelido", ""}, {"token", token}, {"channel_id", "2000123456"},
                  {"channel_secret", bots->segredoAceito}}));
  clicar(d, "canal-fechar");
  ASSERT_TRUE(teste::esperarAte([&] { return teste::achar(cartao, "mensagens-bot-line:2000123456") != nullptr; }));

  // Neither the screen, nor the settings, the log or the databases kept them.
  for (const auto& texto : textosNaTela()) {
    EXPECT_EQ(texto.find(token), std::string::npos);
    EXPECT_EQ(texto.find(bots->segredoAceito), std::string::npos);
  }
  base::rodar(zerezi::LogLocal::instance().esvaziar());
  teste::girar(50ms);
  const std::string caixa = zerezi::BancoMensagens::pasta();
  ASSERT_EQ(caixa.rfind(raiz_, 0), 0u) << "the inbox's store lies in the folder searched";
  ASSERT_TRUE(std::filesystem::exists(caixa + "/" + zerezi::BancoMensagens::nomeDoBanco(contaAtual) + ".db"));
  EXPECT_TRUE(arquivosCom(token).empty()) << testing::PrintToString(arquivosCom(token));
  EXPECT_TRUE(arquivosCom(bots->segredoAceito).empty()) << testing::PrintToString(arquivosCom(bots->segredoAceito));
  for (const auto& [nome, valor] : cofre->segredos) EXPECT_EQ(valor.find(token), std::string::npos) << nome;
}

TEST_F(CanaisBotTest, WhileSendingTheDialogStaysAndAnotherAccountGetsNeitherTheFormNorTheAnswer) {
  mostrarCartao();
  GtkWidget* d = abrir("telegram");
  ASSERT_NE(d, nullptr);
  servico.reterRespostas("POST", kTelegram);
  digitar(d, "canal-token", bots->tokenAceito);
  clicar(d, "canal-conectar");
  ASSERT_TRUE(teste::esperarAte([&] { return servico.respostasRetidas() == 1; }));
  EXPECT_FALSE(sensivel(d, "canal-token"));
  EXPECT_FALSE(sensivel(d, "canal-fechar"));
  EXPECT_FALSE(sensivel(d, "canal-conectar"));
  gtk_window_close(GTK_WINDOW(d));
  teste::girar(50ms);
  EXPECT_EQ(dialogoVisivel("canal-bot-dialogo"), d) << "no way out while sending";

  const auto cargas = pedidosDe("GET", kBots).size();
  trocarDeConta(contaAtual + "-outra");
  EXPECT_EQ(teste::achar(d, "canal-token"), nullptr);
  EXPECT_TRUE(visivel(d, "canal-conta-mudou"));
  EXPECT_TRUE(teste::esperarAte([&] { return pedidosDe("GET", kBots).size() > cargas; }))
      << "the card loads the new account's bots";
  servico.soltarRespostas();
  teste::girar(100ms);
  EXPECT_EQ(teste::achar(d, "canal-titulo"), nullptr) << "the answer meant for the other account is dropped";
  clicar(d, "canal-conta-mudou-fechar");
  EXPECT_TRUE(teste::esperarAte([&] { return dialogoVisivel("canal-bot-dialogo") == nullptr; }));
}

TEST_F(CanaisBotTest, DisconnectingAsksFirstAndSendsOnlyAWellFormedId) {
  bots->contas = json::array({{{"id", "telegram:123"}, {"apelido", "Loja"}, {"canal", "telegram"}},
                              {{"id", "line:9/../x"}, {"apelido", "Estranha"}, {"canal", "line"}},
                              {{"id", "line:77"}, {"canal", "line"}}})
                     .dump();
  mostrarCartao();
  ASSERT_TRUE(teste::esperarAte([&] { return teste::achar(cartao, "mensagens-bot-desconectar-telegram:123") != nullptr; }));

  clicar(cartao, "mensagens-bot-desconectar-line:9/../x");
  teste::girar(50ms);
  EXPECT_EQ(dialogoVisivel("canal-bot-desconectar"), nullptr) << "an id of another form does nothing";

  clicar(cartao, "mensagens-bot-desconectar-line:77");
  GtkWidget* pergunta = dialogo("canal-bot-desconectar");
  ASSERT_NE(pergunta, nullptr);
  EXPECT_EQ(teste::textoDe(teste::achar(cartao, "mensagens-bot-line:77")), "line");
  clicar(pergunta, "dialogo-botao-cancelar");
  teste::girar(50ms);
  for (const auto& p : servico.pedidos()) EXPECT_NE(p.metodo, "DELETE");

  clicar(cartao, "mensagens-bot-desconectar-telegram:123");
  pergunta = dialogo("canal-bot-desconectar");
  ASSERT_NE(pergunta, nullptr);
  clicar(pergunta, "dialogo-botao-desconectar");
  ASSERT_TRUE(teste::esperarAte([&] { return teste::achar(cartao, "mensagens-bot-telegram:123") == nullptr; }));
  EXPECT_EQ(pedidosDe("DELETE", "/zu/mensagens/bots/conta/telegram:123").size(), 1u);
  EXPECT_FALSE(pedidosDe("GET", "/zu/mensagens/").empty()) << "the inbox accounts are reloaded";

  // A refusal reads as the fixed text, not the service's.
  servico.responderPorPrefixo("DELETE", "/zu/mensagens/bots/conta/", [](const fakes::PedidoAoServico&) {
    return fakes::RespostaDoServico{500, R"({"error":{"message":"erro interno 42"}})"};
  });
  clicar(cartao, "mensagens-bot-desconectar-line:77");
  clicar(dialogo("canal-bot-desconectar"), "dialogo-botao-desconectar");
  EXPECT_TRUE(teste::esperarAte([&] { return mostra(t("Não consegui falar com o servidor. Tente de novo.")); }));
  EXPECT_NE(teste::achar(cartao, "mensagens-bot-line:77"), nullptr);
}

} // namespace
