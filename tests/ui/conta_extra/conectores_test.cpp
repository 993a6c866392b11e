// The official connectors block: the list, connecting through the browser
// with the polls that follow, disconnecting, and the failures of each.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <optional>

#include <nlohmann/json.hpp>

#include "base/fluxo.hpp"
#include "sync/zi_vidu.hpp"
#include "tests/ui/conta_extra/apoio.hpp"
#include "textos/idioma.hpp"
#include "ui/conta_extra/conectores_oficiais.hpp"

using namespace zerezi;
using namespace std::chrono_literals;

namespace {

struct Conectores : teste::TelaDaConta {
  void SetUp() override {
    TelaDaConta::SetUp();
    conta.conectores = nlohmann::json::parse(R"([
      {"slug":"github","nome":"GitHub","conectado":false,"descricao":"Repositórios"},
      {"slug":"google drive","nome":"Drive","conectado":true},
      {"slug":"obsidian","nome":"Obsidian","conectado":"true"}])");
  }
  // A block over the fake service, polling fast; signed out while `comConta` is false.
  GtkWidget* abrir(bool conta_ = true, int leituras = 300) {
    comConta = conta_;
    OpcoesDosConectores o;
    o.cliente = [this]() -> base::Tarefa<std::optional<ZiVidu>> {
      if (!comConta) co_return std::nullopt;
      co_return ZiVidu(servico.endereco(), "chave-da-conta");
    };
    o.aoMudar = [this] { ++mudancas; };
    o.intervalo = 20ms;
    o.leituras = leituras;
    bloco = mostrar(ConectoresOficiais(std::move(o)));
    EXPECT_TRUE(teste::esperarAte([&] { return !w("conectores-carregando"); }));
    return bloco;
  }
  std::string situacao(const std::string& slug) { return teste::textoDe(teste::achar(w("conector-" + slug), "conector-situacao")); }
  GtkWidget* botao(const std::string& slug, const char* nome) { return teste::achar(w("conector-" + slug), nome); }
  int leituras() const { return conta.pedidos("GET", "/zu/conectores"); }

  GtkWidget* bloco = nullptr;
  int mudancas = 0;
  bool comConta = true;
};

TEST_F(Conectores, ListsTheRowsInTheServiceOrderAndOnlyTrueIsConnected) {
  abrir();
  EXPECT_EQ(situacao("github"), t("Disponível"));
  EXPECT_EQ(situacao("google drive"), t("Conectado"));
  EXPECT_EQ(situacao("obsidian"), t("Disponível"));
  EXPECT_NE(botao("github", "conector-conectar"), nullptr);
  EXPECT_NE(botao("google drive", "conector-desconectar"), nullptr);
  EXPECT_NE(botao("obsidian", "conector-conectar"), nullptr);
  auto linhas = teste::todos(w("conectores-lista"), [](GtkWidget* x) { return GTK_IS_LIST_BOX_ROW(x); });
  ASSERT_EQ(linhas.size(), 3u);
  EXPECT_STREQ(gtk_widget_get_name(linhas[0]), "conector-github");
  EXPECT_STREQ(gtk_widget_get_name(linhas[2]), "conector-obsidian");

  // Tapping a row tells what the connector is; one without a description shows an empty text.
  struct Caso {
    GtkWidget* linha;
    const char* titulo;
    const char* texto;
  } casos[] = {{linhas[0], "GitHub", "Repositórios"}, {linhas[1], "Drive", ""}};
  for (const auto& c : casos) {
    gtk_widget_activate(c.linha);
    GtkWidget* dialogo = nullptr;
    ASSERT_TRUE(teste::esperarAte([&] { return (dialogo = teste::janelaChamada("dialogo-conector")); }));
    EXPECT_EQ(teste::textoDe(teste::achar(dialogo, "dialogo-titulo")), c.titulo);
    EXPECT_EQ(teste::achar(dialogo, "dialogo-botao-cancelar"), nullptr);
    auto textos = teste::todos(dialogo, [](GtkWidget* x) { return GTK_IS_LABEL(x); });
    bool achou = false;
    for (GtkWidget* l : textos) achou = achou || teste::textoDe(l) == c.texto;
    EXPECT_TRUE(achou) << c.titulo;
    gtk_button_clicked(GTK_BUTTON(teste::achar(dialogo, "dialogo-botao-fechar")));
    ASSERT_TRUE(teste::esperarAte([&] { return teste::janelaChamada("dialogo-conector") == nullptr; }));
  }
  EXPECT_EQ(leituras(), 1) << "nothing asked of the service";
}

TEST_F(Conectores, ConnectingOpensTheBrowserAndPollsUntilTheServiceSaysConnected) {
  conta.leiturasAteLigar = 2;
  abrir();
  gtk_button_clicked(GTK_BUTTON(botao("github", "conector-conectar")));
  ASSERT_TRUE(teste::esperarAte([&] { return !navegador.abertos.empty(); }));
  EXPECT_EQ(navegador.abertos, std::vector<std::string>{"https://autoriza.exemplo/ok"});
  EXPECT_EQ(conta.pedidos("POST", "/zu/conectores/github/iniciar"), 1);
  // While it waits: its own ring, every other button disabled.
  EXPECT_EQ(situacao("github"), t("Aguardando a autorização no navegador…"));
  EXPECT_NE(teste::achar(w("conector-github"), "conector-trabalhando"), nullptr);
  EXPECT_FALSE(gtk_widget_is_sensitive(botao("google drive", "conector-desconectar")));

  ASSERT_TRUE(teste::esperarAte([&] { return botao("github", "conector-desconectar") != nullptr; }));
  EXPECT_EQ(situacao("github"), t("Conectado"));
  EXPECT_EQ(mudancas, 1);
  EXPECT_EQ(leituras(), 1 + 2);
  EXPECT_TRUE(gtk_widget_is_sensitive(botao("google drive", "conector-desconectar")));
  teste::girar(100ms);
  EXPECT_EQ(leituras(), 3) << "polling stops once connected";
}

TEST_F(Conectores, APathSafeSlugIsSentAsOneSegment) {
  conta.leiturasAteLigar = 1;
  abrir();
  gtk_button_clicked(GTK_BUTTON(botao("google drive", "conector-desconectar")));
  ASSERT_TRUE(teste::esperarAte([&] { return conta.pedidos("DELETE", "/zu/conectores/google drive") == 1; }));
  ASSERT_TRUE(teste::esperarAte([&] { return botao("google drive", "conector-conectar") != nullptr; }));
  EXPECT_EQ(mudancas, 1);
  EXPECT_EQ(leituras(), 2) << "the list is read again after a disconnect";
}

TEST_F(Conectores, ThePollsEndAfterTheirCountWithoutAMessage) {
  conta.leiturasAteLigar = -1;
  abrir(true, 3);
  gtk_button_clicked(GTK_BUTTON(botao("github", "conector-conectar")));
  ASSERT_TRUE(teste::esperarAte([&] { return botao("github", "conector-conectar") != nullptr; }));
  EXPECT_EQ(leituras(), 1 + 3);
  EXPECT_EQ(situacao("github"), t("Disponível"));
  EXPECT_EQ(mudancas, 0);
  EXPECT_TRUE(avisos().empty());
}

TEST_F(Conectores, EachFailureOfAConnectIsOneTopNotice) {
  struct Caso {
    const char* nome;
    std::function<void(Conectores&)> preparar;
    std::string aviso;
  } casos[] = {
      {"no address", [](Conectores& c) { c.conta.enderecoDeAutorizacao.clear(); }, "Esse conector está fora do ar."},
      {"no browser", [](Conectores& c) { c.navegador.recusar = true; }, t("Não consegui abrir o navegador.")},
      {"a poll fails",
       [](Conectores& c) {
         c.servico.responder("POST", "/zu/conectores/github/iniciar", [&c](const fakes::PedidoAoServico&) {
           c.servico.responder("GET", "/zu/conectores", fakes::RespostaDoServico{.status = 500, .corpo = "{}"});
           return fakes::RespostaDoServico{.corpo = R"({"url":"https://autoriza.exemplo/ok"})"};
         });
       },
       ""},
  };
  for (auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    if (bloco) {
      pilha->desempilhar();
      ASSERT_TRUE(teste::esperarAte([&] { return w("conectores_oficiais") == nullptr; }));
    }
    zerezi::FaixasDoTopo::instalar({});
    for (GtkWidget* a : teste::todos(janela, [](GtkWidget* x) { return std::string("aviso_no_topo") == gtk_widget_get_name(x); }))
      gtk_widget_destroy(a);
    navegador.recusar = false;
    conta.leiturasAteLigar = -1;
    conta.enderecoDeAutorizacao = "https://autoriza.exemplo/ok";
    abrir();
    caso.preparar(*this);
    gtk_button_clicked(GTK_BUTTON(botao("github", "conector-conectar")));
    ASSERT_TRUE(teste::esperarAte([&] { return !avisos().empty(); }));
    if (!caso.aviso.empty()) {
      EXPECT_EQ(avisos().back(), caso.aviso);
    }
    ASSERT_TRUE(teste::esperarAte([&] { return botao("github", "conector-conectar") != nullptr; }));
    EXPECT_TRUE(gtk_widget_is_sensitive(botao("github", "conector-conectar")));
    EXPECT_EQ(mudancas, 0);
  }
}

TEST_F(Conectores, SignedOutShowsTheSignInTextAndDisconnectStillReloadsAndNotifies) {
  abrir(false);
  EXPECT_EQ(texto("conectores-erro"), t("Entre na sua conta para conectar serviços."));
  EXPECT_EQ(w("conectores-lista"), nullptr);
  EXPECT_TRUE(servico.pedidos().empty());

  // Signed out between the read and the tap: no request, the sign-in text, and the hub still told.
  pilha->desempilhar();
  teste::girar(20ms);
  abrir(true);
  comConta = false;
  gtk_button_clicked(GTK_BUTTON(botao("google drive", "conector-desconectar")));
  ASSERT_TRUE(teste::esperarAte([&] { return w("conectores-erro") != nullptr; }));
  EXPECT_EQ(texto("conectores-erro"), t("Entre na sua conta para conectar serviços."));
  EXPECT_EQ(conta.pedidos("DELETE", "/zu/conectores/google drive"), 0);
  EXPECT_EQ(mudancas, 1);
}

TEST_F(Conectores, AFailedOrMalformedListShowsItsTextInPlaceOfTheRows) {
  servico.responder("GET", "/zu/conectores", fakes::RespostaDoServico{.corpo = R"({"conectores":{"slug":"x"}})"});
  abrir();
  EXPECT_EQ(texto("conectores-erro"), t("Não consegui carregar os conectores agora."));
}

TEST_F(Conectores, ClosingTheBlockDuringAConnectStopsThePolling) {
  conta.leiturasAteLigar = -1;
  abrir();
  gtk_button_clicked(GTK_BUTTON(botao("github", "conector-conectar")));
  ASSERT_TRUE(teste::esperarAte([&] { return leituras() >= 2; }));
  gtk_widget_destroy(bloco);
  bloco = nullptr;
  const int ate = leituras();
  teste::girar(150ms);
  EXPECT_LE(leituras(), ate + 1) << "at most the read already under way";
  EXPECT_TRUE(avisos().empty());
  EXPECT_EQ(mudancas, 0);
}

} // namespace
